// The viewer's plot offscreen, on an hour of a recording built in memory (every 200 ms from
// 09:00 Berlin time): a single full-scale reading at 09:20, a failed scan at 09:10, and no rows
// from 09:40 to 09:45. Its pixels, its keys and pointer, the readout and what a screen reader
// reads.

#include "ViewLogic/MinMaxPyramid.h"
#include "ViewLogic/RecordTimeline.h"
#include "ViewUnit/ViewPlot.h"
#include "ViewUnit/ViewStatistics.h"
#include "core/Volts.h"
#include "plot/PlotColours.h"
#include "plot/PlotPicture.h"

#include <QDateTime>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {
constexpr std::int64_t Tick = 200;
constexpr std::int64_t Minute = 60'000;
constexpr std::uint16_t Ch0 = 16'000; // 1.0 V
constexpr std::uint16_t Ch1 = 8'000;  // 0.5 V

std::int64_t At(const char *isoWithOffset) {
    return QDateTime::fromString(QLatin1String(isoWithOffset), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();
}

const std::int64_t Start = At("2026-12-16T09:00:00.000+01:00");
const std::int64_t ErrorAt = Start + 10 * Minute;
const std::int64_t SpikeAt = Start + 20 * Minute;
const std::int64_t GapFrom = Start + 40 * Minute; // no rows in [GapFrom, GapUntil)
const std::int64_t GapUntil = Start + 45 * Minute;
const std::int64_t End = Start + 60 * Minute; // the last row is a tick before

std::vector<TRecordRow> Rows(std::int64_t from, std::int64_t until) {
    std::vector<TRecordRow> rows;
    for (std::int64_t time = from; time < until; time += Tick) {
        if (time >= GapFrom && time < GapUntil)
            continue;
        TRecordRow row;
        row.utcMs = time;
        if (time == ErrorAt)
            row.error = 7;
        else
            row.counts = {time == SpikeAt ? std::uint16_t{0xFFFF} : Ch0, Ch1};
        rows.push_back(row);
    }
    return rows;
}

struct TData {
    std::shared_ptr<TRecordTimeline> timeline = std::make_shared<TRecordTimeline>();
    std::shared_ptr<TMinMaxPyramid> pyramid;
    explicit TData(std::int64_t until = End) {
        timeline->Assign({Rows(Start, until)});
        pyramid = std::make_shared<TMinMaxPyramid>(timeline->Rows());
    }
};

QImage Picture(TViewPlot &plot) {
    return plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The row of the inside at that voltage (for a plot at full range), near enough to search from.
double D(std::int64_t ms) {
    return static_cast<double>(ms);
}

int RowOfVolts(const QRect &inside, double volts) {
    return inside.bottom() - static_cast<int>(std::lround(volts / 4.096 * (inside.height() - 1)));
}

// Whether the channel's colour is within `reach` rows of `row` in column x.
bool ColourNear(const QImage &image, int x, int row, int reach, const QColor &colour) {
    for (int y = row - reach; y <= row + reach; ++y)
        if (image.pixel(x, y) == colour.rgb())
            return true;
    return false;
}

void Key(TViewPlot &plot, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&plot, static_cast<Qt::Key>(key), modifiers);
}

void Mouse(TViewPlot &plot, QEvent::Type type, int x, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(x, plot.DataArea().center().y());
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, plot.mapToGlobal(at), button, buttons, modifiers);
    QCoreApplication::sendEvent(&plot, &event);
}
} // namespace

class ViewPlotTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();
    void wholeRecordingShowsTheSpikeTheGapAndTheError();
    void rowsFarApartAreJoinedAcrossEmptyColumns();
    void keysZoomPanAndGoHome();
    void cursorByKeysAndItsReadout();
    void pointerMovesTheCursorZoomsAndPans();
    void fitToSignal();
    void screenReaderTexts();
    void newRowsKeepTheSpan();
    void statisticsOfTheShownRowsAreExact();
    void savesThePictureAsPngAndPdf();

  private:
    std::unique_ptr<TData> Data;
    std::unique_ptr<TViewPlot> Plot;
};

void ViewPlotTest::init() {
    Data = std::make_unique<TData>();
    Plot = std::make_unique<TViewPlot>(nullptr);
    Plot->resize(800, 400);
    Plot->SetData(Data->timeline, Data->pyramid);
    Picture(*Plot); // laid out
}

void ViewPlotTest::cleanup() {
    Plot.reset();
    Data.reset();
}

void ViewPlotTest::wholeRecordingShowsTheSpikeTheGapAndTheError() {
    QCOMPARE(Plot->ShownFrom(), Start);
    QCOMPARE(Plot->ShownUntil(), End - Tick + 1);
    const QImage image = Picture(*Plot);
    const QRect inside = Plot->DataArea();
    const QColor channel0 = PlotChannelColours[0];
    // The one full-scale reading among 18,000: its column reaches the top, its neighbours do not.
    const int spike = static_cast<int>(std::floor(Plot->XOf(SpikeAt)));
    for (const double volts : {1.6, 3.3, 4.05}) {
        const int y = RowOfVolts(inside, volts);
        QVERIFY2(image.pixel(spike, y) == channel0.rgb(), qPrintable(QString::number(volts)));
        QCOMPARE(image.pixel(spike - 3, y), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(spike + 3, y), qRgb(255, 255, 255));
    }
    // Both lines where there are rows, neither across the gap.
    const int before = static_cast<int>(Plot->XOf(Start + 30 * Minute));
    QVERIFY(ColourNear(image, before, RowOfVolts(inside, 1.0), 2, channel0));
    QVERIFY(ColourNear(image, before, RowOfVolts(inside, 0.5), 2, PlotChannelColours[1]));
    const int gap = static_cast<int>(Plot->XOf((GapFrom + GapUntil) / 2));
    QVERIFY(!ColourNear(image, gap, RowOfVolts(inside, 1.0), 3, channel0));
    QVERIFY(!ColourNear(image, gap, RowOfVolts(inside, 0.5), 3, PlotChannelColours[1]));
    // The failed scan: a red mark under the frame in its column, none elsewhere.
    const int error = static_cast<int>(std::floor(Plot->XOf(ErrorAt)));
    const int markRow = inside.bottom() + 3;
    QCOMPARE(image.pixel(error, markRow), qRgb(200, 0, 0));
    QVERIFY(image.pixel(before, markRow) != qRgb(200, 0, 0));
}

// Zoomed in to ten seconds, rows lie many columns apart: lines join them across the empty
// columns, but not into the failed scan nor across the gap.
void ViewPlotTest::rowsFarApartAreJoinedAcrossEmptyColumns() {
    Plot->ShowSpan(Start + 30 * Minute, Start + 30 * Minute + 10'000);
    QImage image = Picture(*Plot);
    const QRect inside = Plot->DataArea();
    const int between = static_cast<int>(Plot->XOf(Start + 30 * Minute + 5 * Tick + Tick / 2));
    QVERIFY(ColourNear(image, between, RowOfVolts(inside, 1.0), 1, PlotChannelColours[0]));

    Plot->ShowSpan(ErrorAt - 5'000, ErrorAt + 5'000);
    image = Picture(*Plot);
    const int intoError = static_cast<int>(Plot->XOf(ErrorAt - Tick / 2));
    QVERIFY(!ColourNear(image, intoError, RowOfVolts(inside, 1.0), 2, PlotChannelColours[0]));

    Plot->ShowSpan(GapFrom - 5'000, GapUntil + 5'000);
    image = Picture(*Plot);
    const int inGap = static_cast<int>(Plot->XOf((GapFrom + GapUntil) / 2));
    QVERIFY(!ColourNear(image, inGap, RowOfVolts(inside, 1.0), 2, PlotChannelColours[0]));
}

void ViewPlotTest::keysZoomPanAndGoHome() {
    QSignalSpy changed(Plot.get(), &TViewPlot::ShownSpanChanged);
    const std::int64_t whole = Plot->ShownUntil() - Plot->ShownFrom();
    const std::int64_t middle = Plot->ShownFrom() + whole / 2;
    Key(*Plot, Qt::Key_Plus);
    std::int64_t span = Plot->ShownUntil() - Plot->ShownFrom();
    QVERIFY(std::abs(span - whole / 2) <= 1);
    QVERIFY(std::abs(Plot->ShownFrom() + span / 2 - middle) <= 1); // about the middle
    QCOMPARE(changed.count(), 1);

    std::int64_t from = Plot->ShownFrom();
    Key(*Plot, Qt::Key_Left);
    QVERIFY(std::abs(Plot->ShownFrom() - (from - span / 10)) <= 1);
    QCOMPARE(Plot->ShownUntil() - Plot->ShownFrom(), span);
    from = Plot->ShownFrom();
    Key(*Plot, Qt::Key_Right);
    Key(*Plot, Qt::Key_Right);
    QVERIFY(std::abs(Plot->ShownFrom() - (from + span / 5)) <= 1);
    // Not past either end of the recording.
    for (int press = 0; press < 20; ++press)
        Key(*Plot, Qt::Key_Right);
    QCOMPARE(Plot->ShownUntil(), End - Tick + 1);
    QVERIFY(Plot->AtRightEdge());
    Key(*Plot, Qt::Key_Minus);
    Key(*Plot, Qt::Key_Minus);
    QCOMPARE(Plot->ShownFrom(), Start); // no wider than the whole
    QCOMPARE(Plot->ShownUntil(), End - Tick + 1);

    // Zoomed in as far as it goes: a second.
    for (int press = 0; press < 30; ++press)
        Key(*Plot, Qt::Key_Plus);
    QCOMPARE(Plot->ShownUntil() - Plot->ShownFrom(), TViewPlot::LeastSpanMs);
    QVERIFY(!Plot->AtRightEdge());
    Key(*Plot, Qt::Key_Home);
    QCOMPARE(Plot->ShownFrom(), Start);
    QCOMPARE(Plot->ShownUntil(), End - Tick + 1);
}

void ViewPlotTest::cursorByKeysAndItsReadout() {
    QSignalSpy cursor(Plot.get(), &TViewPlot::CursorChanged);
    QVERIFY(Plot->CursorText().isEmpty());
    const std::int64_t at = Start + 30 * Minute;
    Plot->ShowSpan(at - 500, at + 500);
    Key(*Plot, Qt::Key_Right, Qt::ShiftModifier); // shown at the middle's row
    QCOMPARE(
        Plot->CursorText(),
        QStringLiteral("2026-12-16 09:30:00.000: Ch 0 16000 = 1.0000 V, Ch 1 8000 = 0.5000 V"));
    Key(*Plot, Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(Plot->CursorText().startsWith(QStringLiteral("2026-12-16 09:30:00.200: ")));
    Key(*Plot, Qt::Key_Left, Qt::ShiftModifier);
    Key(*Plot, Qt::Key_Left, Qt::ShiftModifier);
    QVERIFY(Plot->CursorText().startsWith(QStringLiteral("2026-12-16 09:29:59.800: ")));
    QCOMPARE(Plot->ShownFrom(), at - 500); // the cursor's keys do not pan
    Plot->SetDecimalSeparator(QLatin1Char(','));
    QVERIFY(Plot->CursorText().endsWith(QStringLiteral("Ch 1 8000 = 0,5000 V")));
    QCOMPARE(cursor.count(), 4);
    Key(*Plot, Qt::Key_Escape);
    QVERIFY(Plot->CursorText().isEmpty());
    QVERIFY(!Plot->CursorRow());

    // On a failed scan, and as the readout above the plot shows it.
    Plot->ShowSpan(ErrorAt - 500, ErrorAt + 500);
    Key(*Plot, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(Plot->CursorText(), QStringLiteral("2026-12-16 09:10:00.000: failed scan, error 7"));
    const QImage image = Picture(*Plot);
    const int cursorX = static_cast<int>(std::floor(Plot->XOf(ErrorAt)));
    QCOMPARE(image.pixel(cursorX, Plot->DataArea().center().y()), PlotCursorColour.rgb());
}

void ViewPlotTest::pointerMovesTheCursorZoomsAndPans() {
    const std::int64_t at = Start + 30 * Minute;
    Plot->ShowSpan(at - 5'000, at + 5'000);
    Picture(*Plot);
    // The cursor on the row nearest the pointer.
    Mouse(*Plot, QEvent::MouseMove, static_cast<int>(std::lround(Plot->XOf(at + 40))),
          Qt::NoButton);
    QVERIFY(Plot->CursorText().startsWith(QStringLiteral("2026-12-16 09:30:00.000: ")));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(Plot.get(), &leave);
    QVERIFY(Plot->CursorText().isEmpty());

    // The wheel zooms about the pointer: the time under it stays there.
    const int x = Plot->DataArea().left() + Plot->DataArea().width() / 4;
    const double timeUnder = D(Plot->ShownFrom()) + (x - Plot->DataArea().left()) *
                                                        D(Plot->ShownUntil() - Plot->ShownFrom()) /
                                                        Plot->DataArea().width();
    QWheelEvent wheel(QPointF(x, 100), Plot->mapToGlobal(QPointF(x, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Plot.get(), &wheel);
    QVERIFY(Plot->ShownUntil() - Plot->ShownFrom() < 10'000);
    QVERIFY(std::abs(Plot->XOf(std::llround(timeUnder)) - x) < 1.0);

    // A drag pans: what was under the pointer follows it.
    Plot->ShowSpan(at - 5'000, at + 5'000);
    Picture(*Plot);
    const int from = Plot->DataArea().center().x();
    const double msPerPixel = 10'000.0 / Plot->DataArea().width();
    Mouse(*Plot, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(*Plot, QEvent::MouseMove, from - 100, Qt::LeftButton);
    Mouse(*Plot, QEvent::MouseButtonRelease, from - 100, Qt::NoButton);
    QVERIFY(std::abs(D(Plot->ShownFrom()) - (D(at - 5'000) + 100 * msPerPixel)) <= 1);

    // Shift and a drag: the range dragged over is shown.
    Plot->ShowSpan(at - 5'000, at + 5'000);
    Picture(*Plot);
    const int left = Plot->DataArea().left() + 100;
    const int right = Plot->DataArea().left() + 300;
    const double leftTime = D(at - 5'000) + 100 * msPerPixel;
    const double rightTime = D(at - 5'000) + 300 * msPerPixel;
    Mouse(*Plot, QEvent::MouseButtonPress, right, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(*Plot, QEvent::MouseMove, left, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(Plot->ShownFrom(), at - 5'000); // not panned while choosing
    Mouse(*Plot, QEvent::MouseButtonRelease, left, Qt::NoButton, Qt::ShiftModifier);
    QVERIFY(std::abs(D(Plot->ShownFrom()) - leftTime) <= 1);
    QVERIFY(std::abs(D(Plot->ShownUntil()) - rightTime) <= 1);
}

void ViewPlotTest::fitToSignal() {
    Plot->ShowSpan(Start + 30 * Minute, Start + 35 * Minute);
    Plot->SetFitToSignal(true);
    // Both channels' readings shown, 0.5 V to 1.0 V, share the axis.
    TVoltRange range = Plot->ShownVoltRange();
    QCOMPARE(range, FittedVoltRange(5'000'000, 10'000'000));
    QVERIFY(range.bottom < 5'000'000 && range.top > 10'000'000 && range.top < 15'000'000);
    // With the spike shown the axis reaches full scale.
    Key(*Plot, Qt::Key_Home);
    range = Plot->ShownVoltRange();
    QCOMPARE(range.top, FullScaleTenthMicrovolts);
    Plot->SetFitToSignal(false);
    QCOMPARE(Plot->ShownVoltRange(), FullVoltRange);
}

void ViewPlotTest::screenReaderTexts() {
    QCOMPARE(Plot->accessibleName(), QStringLiteral("Recording of channels 0 and 1"));
    QCOMPARE(Plot->accessibleDescription(),
             QStringLiteral("From 2026-12-16 09:00:00.000 to 2026-12-16 09:59:59.801"));
    Plot->ShowSpan(Start + 30 * Minute, Start + 31 * Minute);
    QCOMPARE(Plot->accessibleDescription(),
             QStringLiteral("From 2026-12-16 09:30:00.000 to 2026-12-16 09:31:00.000"));
    Key(*Plot, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(Plot->accessibleDescription(), Plot->CursorText());
    Key(*Plot, Qt::Key_Escape);
    QVERIFY(Plot->accessibleDescription().startsWith(QStringLiteral("From ")));
}

void ViewPlotTest::newRowsKeepTheSpan() {
    const TData shorter(Start + 50 * Minute);
    Plot->SetData(shorter.timeline, shorter.pyramid);
    QCOMPARE(Plot->ShownUntil(), Start + 50 * Minute - Tick + 1);
    Plot->ShowSpan(Start + 10 * Minute, Start + 20 * Minute);
    Key(*Plot, Qt::Key_Right, Qt::ShiftModifier);
    const QString readout = Plot->CursorText();
    Plot->SetData(Data->timeline, Data->pyramid); // the span lies within: kept
    QCOMPARE(Plot->ShownFrom(), Start + 10 * Minute);
    QCOMPARE(Plot->ShownUntil(), Start + 20 * Minute);
    QCOMPARE(Plot->CursorText(), readout); // on the same row
    Plot->ShowSpan(Start + 50 * Minute, End);
    Plot->SetData(shorter.timeline, shorter.pyramid); // no longer within: the whole
    QCOMPARE(Plot->ShownFrom(), Start);
    QCOMPARE(Plot->ShownUntil(), Start + 50 * Minute - Tick + 1);
}

// The pyramid's summary of the rows shown, in tenths of a microvolt, against every row summed
// one by one; and the line that states them.
void ViewPlotTest::statisticsOfTheShownRowsAreExact() {
    const std::vector<TRecordRow> &rows = Data->timeline->Rows();
    for (const auto &[from, until] :
         {std::pair{Start, End}, std::pair{Start + 15 * Minute, Start + 25 * Minute},
          std::pair{GapFrom, GapUntil}, std::pair{ErrorAt, ErrorAt + 1}}) {
        const std::size_t first = Data->timeline->FirstFrom(from);
        const std::size_t end = Data->timeline->FirstFrom(until);
        const TPlotStatistics statistics = PlotStatisticsOf(Data->pyramid->Summary(first, end));
        for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
            TChannelStatistics expected;
            for (std::size_t index = first; index < end; ++index) {
                if (rows[index].error != 0)
                    continue;
                const std::uint32_t value = TenthMicrovolts(rows[index].counts[channel]);
                expected.minimum =
                    expected.readings == 0 ? value : std::min(expected.minimum, value);
                expected.maximum = std::max(expected.maximum, value);
                expected.total += value;
                ++expected.readings;
            }
            const TChannelStatistics &found = statistics[channel];
            QCOMPARE(found.readings, expected.readings);
            if (expected.readings == 0)
                continue;
            QCOMPARE(found.minimum, expected.minimum);
            QCOMPARE(found.maximum, expected.maximum);
            QCOMPARE(found.total, expected.total);
        }
    }
    const std::size_t first = Data->timeline->FirstFrom(Start + 15 * Minute);
    const std::size_t end = Data->timeline->FirstFrom(Start + 25 * Minute);
    const TPlotStatistics statistics = PlotStatisticsOf(Data->pyramid->Summary(first, end));
    // 2999 readings of 1.0 V and one of 4.0959375 V: the mean is 1.00103...
    QCOMPARE(StatisticsLine(0, statistics[0], QLatin1Char(','), QString()),
             QStringLiteral("Ch 0: min 1,0000, max 4,0959, mean 1,0010 Volts"));
    QCOMPARE(StatisticsLine(1, TChannelStatistics{}, QLatin1Char('.'),
                            QStringLiteral("from 09:40 to 09:45")),
             QStringLiteral("Ch 1: no readings from 09:40 to 09:45"));
}

// Saved through the plots' picture saving: the PNG as the plot shows it, the PDF painted by the
// plot itself.
void ViewPlotTest::savesThePictureAsPngAndPdf() {
    QTemporaryDir folder;
    const auto paint = [this](QPainter &painter) {
        Plot->PaintPicture(painter);
    };
    QString reason;
    const QString png = folder.filePath(QStringLiteral("plot.png"));
    QVERIFY2(SavePlotPicture(*Plot, paint, QStringLiteral("Recording"), png, &reason),
             qPrintable(reason));
    const QImage saved = QImage(png).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(saved, Picture(*Plot));
    const QString pdf = folder.filePath(QStringLiteral("plot.pdf"));
    QVERIFY2(SavePlotPicture(*Plot, paint, QStringLiteral("Recording"), pdf, &reason),
             qPrintable(reason));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(file.size() > 2'000); // the frame, its labels and the lines
}

QTEST_MAIN(ViewPlotTest)
#include "test_view_plot.moc"
