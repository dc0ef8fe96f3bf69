// The trend window against the test double: built only when first opened, the statistics lines
// of what it shows after known readings, gaps where polling stopped, Escape, and closing with the
// main window.

#include "MainUnit/DecimalSeparator.h"
#include "MainUnit/MainUnit.h"
#include "MainUnit/ReadingText.h"
#include "TestSupport.h"
#include "TrendUnit/Trend.h"
#include "TrendUnit/TrendPlacement.h"
#include "TrendUnit/TrendPlot.h"
#include "TrendUnit/TrendWindow.h"
#include "core/Reading.h"

#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>
#include <chrono>
#include <deque>

namespace {
// A library that answers each scan with the next pair of counts, and fails once they run out.
void ScriptScans(std::vector<std::array<std::uint16_t, 2>> scans) {
    auto queue =
        std::make_shared<std::deque<std::array<std::uint16_t, 2>>>(scans.begin(), scans.end());
    Korvex().scan = [queue](std::uint32_t, std::uint16_t *counts) -> std::uint32_t {
        if (queue->empty())
            return 7;
        counts[0] = queue->front()[0];
        counts[1] = queue->front()[1];
        queue->pop_front();
        return 0;
    };
}

TTrendWindow *WindowOf(const TMainForm &form) {
    return form.findChild<TTrendWindow *>();
}

QStringList StatisticsLines(const TMainForm &form) {
    QStringList lines;
    for (const QLabel *label : WindowOf(form)->StatisticsLabels)
        lines << label->text();
    return lines;
}

void Ticks(TMainForm &form, int count) {
    for (int tick = 0; tick < count; ++tick)
        form.ADPollTimeTimer(nullptr);
}

// What the window shows of the plot on the screen, as the window system has it.
QImage ShownOnScreen(const TTrendWindow &window) {
    const TTrendPlot *plot = window.Plot;
    const QPoint origin = plot->mapTo(&window, QPoint(0, 0));
    return plot->screen()
        ->grabWindow(window.winId(), origin.x(), origin.y(), plot->width(), plot->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A plot without readings drawn afresh: its axes alone, with the separator in use now.
QImage FreshAxes(QSize size) {
    const TTrendHistory none;
    TTrendPlot plot(none, nullptr);
    plot.resize(size);
    return plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Closes the scan error's message box with OK.
std::unique_ptr<ModalDriver> AcceptErrorBox() {
    return std::make_unique<ModalDriver>([](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        box->button(QMessageBox::Ok)->click();
    });
}
} // namespace

class TrendWindowTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() {
        ResetProgramState();
        ReadDecimalSeparator(QLocale::c());
        ScriptAutoDevice(0, 0x8070);
    }

    void noWindowUntilFirstOpened();
    void theWindow();
    void statisticsOfReadingsTakenBeforeAndWhileOpen();
    void separatorChangeReachesTheLines();
    void separatorChangeReachesTheAxis();
    void statisticsOfTheMinuteShownOnly();
    void linesFitTheSmallestWindow();
    void gapsWhereStoppedOrFailed();
    void escapeClosesAndNothingElse();
    void closeBoxAndReopen();
    void closesWithTheMainWindow();
    void goneWithTheMainWindow();
    void mainWindowKeysUnchanged();
    void whatScrolledMatchesAFreshDrawing();
};

void TrendWindowTest::noWindowUntilFirstOpened() {
    ScriptScans({{100, 200}, {300, 400}});
    TMainForm form;
    TTrend trend(&form);
    form.GoButton->click();
    Ticks(form, 2);
    QVERIFY(!trend.IsOpen());
    QVERIFY(!WindowOf(form));
    trend.SetOpen(false); // closing what was never opened builds nothing either
    QVERIFY(!WindowOf(form));
    // The rows are as they always were.
    QCOMPARE(VoltLabels[0]->text(), ReadingText(0, 300));
}

void TrendWindowTest::theWindow() {
    TMainForm form;
    form.show();
    // At the screen's bottom edge: the trend window fits on neither side and goes below, where
    // the edge stops it.
    const QRect available = form.screen()->availableGeometry();
    form.move(available.left(), available.bottom() + 1 - form.frameGeometry().height());
    TTrend trend(&form);
    QSignalSpy opened(&trend, &TTrend::OpenChanged);
    trend.SetOpen(true);
    TTrendWindow *window = WindowOf(form);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(trend.IsOpen());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toBool(), true);
    trend.SetOpen(true); // already open: nothing happens
    QCOMPARE(opened.count(), 1);

    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), &form); // owned: no taskbar entry, closes with it
    QCOMPARE(window->windowTitle(), QStringLiteral("Trend"));
    QCOMPARE(window->size(), QSize(640, 320));
    QVERIFY(window->minimumWidth() < 640 && window->maximumWidth() > 640); // resizable
    // Placed by the main window (the rule itself is tested on its own), frame and all on the
    // screen. The test platform draws a frame, so a placement that kept only the client area on
    // the screen leaves the frame's bottom edge off it.
    const QRect frame = window->frameGeometry();
    QVERIFY(frame.height() > window->height());
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3 x %4 off %5 x %6")
                                                       .arg(frame.x())
                                                       .arg(frame.y())
                                                       .arg(frame.width())
                                                       .arg(frame.height())
                                                       .arg(available.width())
                                                       .arg(available.height())));
    QCOMPARE(frame.bottom(), available.bottom());
    QCOMPARE(window->pos(), TrendWindowPlace(form.frameGeometry(), frame.size(), available));
    QCOMPARE(window->Plot->accessibleName(), QStringLiteral("Trend of channels 0 and 1"));
    QCOMPARE(StatisticsLines(form),
             (QStringList{QStringLiteral("Ch 0: no readings in the last 60 seconds"),
                          QStringLiteral("Ch 1: no readings in the last 60 seconds")}));
}

void TrendWindowTest::statisticsOfReadingsTakenBeforeAndWhileOpen() {
    ScriptScans({{31984, 32768}, {32816, 32768}, {32400, 100}, {32410, 65535}, {32769, 44}});
    TMainForm form;
    form.show();
    TTrend trend(&form);
    form.GoButton->click();
    Ticks(form, 2); // while closed
    trend.SetOpen(true);
    QCOMPARE(StatisticsLines(form),
             (QStringList{QStringLiteral("Ch 0: min 1.9990, max 2.0510, mean 2.0250 Volts"),
                          QStringLiteral("Ch 1: min 2.0480, max 2.0480, mean 2.0480 Volts")}));
    Ticks(form, 2); // while open
    const QStringList lines{QStringLiteral("Ch 0: min 1.9990, max 2.0510, mean 2.0252 Volts"),
                            QStringLiteral("Ch 1: min 0.0063, max 4.0959, mean 2.0495 Volts")};
    QCOMPARE(StatisticsLines(form), lines);
    QCOMPARE(WindowOf(form)->Plot->accessibleDescription(), lines.join(QStringLiteral("; ")));
    Ticks(form, 1); // 44 counts: 0.00275 V exactly, a half at the fourth decimal
    QCOMPARE(StatisticsLines(form),
             (QStringList{QStringLiteral("Ch 0: min 1.9990, max 2.0510, mean 2.0297 Volts"),
                          QStringLiteral("Ch 1: min 0.0028, max 4.0959, mean 1.6402 Volts")}));
}

void TrendWindowTest::separatorChangeReachesTheLines() {
    ScriptScans({{32768, 16000}});
    TMainForm form;
    form.show();
    TTrend trend(&form);
    form.GoButton->click();
    Ticks(form, 1);
    form.StopButton->click();
    trend.SetOpen(true);
    QCOMPARE(StatisticsLines(form).at(0),
             QStringLiteral("Ch 0: min 2.0480, max 2.0480, mean 2.0480 Volts"));
    // No reading comes while stopped: the window notices the change by itself.
    ReadDecimalSeparator(QLocale(QLocale::German, QLocale::Germany));
    QTRY_COMPARE(StatisticsLines(form).at(1),
                 QStringLiteral("Ch 1: min 1,0000, max 1,0000, mean 1,0000 Volts"));
    QCOMPARE(StatisticsLines(form).at(0),
             QStringLiteral("Ch 0: min 2,0480, max 2,0480, mean 2,0480 Volts"));
}

// The voltage labels take a new separator by themselves too, with no reading and no resize: what
// the window shows of the plot comes to be what a plot drawn afresh with it shows.
void TrendWindowTest::separatorChangeReachesTheAxis() {
    TMainForm form;
    form.show();
    TTrend trend(&form);
    trend.SetOpen(true);
    TTrendWindow *window = WindowOf(form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QSize size = window->Plot->size(); // nothing polled: the plot shows its axes alone
    const QImage withPoint = FreshAxes(size);
    QTRY_VERIFY(ShownOnScreen(*window) == withPoint);
    ReadDecimalSeparator(QLocale(QLocale::German, QLocale::Germany));
    const QImage withComma = FreshAxes(size);
    QVERIFY(withComma != withPoint);
    QTRY_VERIFY(ShownOnScreen(*window) == withComma);
    QCOMPARE(window->Plot->size(), size);
}

// The statistics are of the minute the plot shows, not of the ten minutes kept: readings at the
// ends of the range a few minutes ago leave the figures alone.
void TrendWindowTest::statisticsOfTheMinuteShownOnly() {
    const std::int64_t now = SteadyNowNs();
    constexpr std::int64_t Second = 1'000'000'000;
    TTrendHistory history;
    const auto add = [&](std::int64_t secondsAgo, std::array<std::uint16_t, 2> counts) {
        TReading reading;
        reading.monotonicNs = now - secondsAgo * Second;
        reading.counts = counts;
        history.Add(reading);
    };
    for (int secondsAgo = 300; secondsAgo >= 70; --secondsAgo)
        add(secondsAgo, {65535, 0});
    history.Stop();
    for (int secondsAgo = 50; secondsAgo >= 1; --secondsAgo)
        add(secondsAgo, {32768, static_cast<std::uint16_t>(16'000 + 50 - secondsAgo)});
    TTrendWindow window(history, nullptr);
    QCOMPARE(window.StatisticsLabels[0]->text(),
             QStringLiteral("Ch 0: min 2.0480, max 2.0480, mean 2.0480 Volts"));
    QCOMPARE(window.StatisticsLabels[1]->text(),
             QStringLiteral("Ch 1: min 1.0000, max 1.0031, mean 1.0015 Volts"));
}

// The statistics labels keep room for the widest line they can show rather than measuring each
// new text: at the window's smallest, every line still fits, with either separator.
void TrendWindowTest::linesFitTheSmallestWindow() {
    ScriptScans({{0xFFFF, 0}, {0, 0xFFFF}});
    TMainForm form;
    form.show();
    TTrend trend(&form);
    trend.SetOpen(true);
    TTrendWindow *window = WindowOf(form);
    const QStringList noReadings = StatisticsLines(form);
    form.GoButton->click();
    Ticks(form, 2);
    const QStringList readings = StatisticsLines(form);
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        ReadDecimalSeparator(locale);
        window->Refresh();
        window->resize(1, 1);
        window->layout()->activate();
        QCOMPARE(window->size(), window->minimumSize());
        for (std::size_t channel = 0; channel < window->StatisticsLabels.size(); ++channel) {
            const QLabel *label = window->StatisticsLabels[channel];
            QString line = readings[static_cast<int>(channel)];
            line.replace(QLatin1Char('.'), CurrentDecimalSeparator());
            for (const QString &text : {noReadings[static_cast<int>(channel)], line}) {
                QLabel plain(text);
                plain.setFont(label->font());
                QVERIFY2(label->width() >= plain.sizeHint().width(), qPrintable(text));
                QCOMPARE(label->height(), plain.sizeHint().height());
            }
        }
    }
}

void TrendWindowTest::gapsWhereStoppedOrFailed() {
    ScriptScans({{1000, 2000}, {1100, 2100}, {1200, 2200}, {1300, 2300}, {1400, 2400}});
    TMainForm form;
    form.show();
    TTrend trend(&form);
    trend.SetOpen(true);
    TTrendPlot *plot = WindowOf(form)->Plot;
    form.GoButton->click();
    Ticks(form, 2);
    QCOMPARE(plot->Runs(), (std::vector<TTrendRun>{{0, 1}}));
    form.StopButton->click();
    form.GoButton->click();
    Ticks(form, 3);
    QCOMPARE(plot->Runs(), (std::vector<TTrendRun>{{0, 1}, {2, 4}}));
    {
        const auto driver = AcceptErrorBox();
        Ticks(form, 1); // the script has run out: a failed scan
        QVERIFY(driver->ran());
    }
    QVERIFY(form.GoButton->isEnabled());
    ScriptScans({{1500, 2500}});
    form.GoButton->click();
    Ticks(form, 1);
    QCOMPARE(plot->Runs(), (std::vector<TTrendRun>{{0, 1}, {2, 4}, {5, 5}}));
    QCOMPARE(StatisticsLines(form).at(0),
             QStringLiteral("Ch 0: min 0.0625, max 0.0938, mean 0.0781 Volts"));
}

void TrendWindowTest::escapeClosesAndNothingElse() {
    ScriptScans({{1000, 2000}});
    TMainForm form;
    form.show();
    TTrend trend(&form);
    trend.SetOpen(true);
    TTrendWindow *window = WindowOf(form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QSignalSpy changes(&trend, &TTrend::OpenChanged);

    // Enter does not reach the main window's Go, and Escape with a modifier is not Escape.
    for (const auto &[key, modifiers] :
         {std::pair{Qt::Key_Return, Qt::NoModifier}, std::pair{Qt::Key_Enter, Qt::KeypadModifier},
          std::pair{Qt::Key_Escape, Qt::ShiftModifier}, std::pair{Qt::Key_Space, Qt::NoModifier},
          std::pair{Qt::Key_Escape, Qt::ControlModifier}}) {
        QTest::keyClick(window, key, modifiers);
        QVERIFY(window->isVisible());
    }
    QVERIFY(form.GoButton->isEnabled()); // not polling
    QVERIFY(changes.isEmpty());

    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    QVERIFY(!trend.IsOpen());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), false);
    QVERIFY(form.isVisible());
}

void TrendWindowTest::closeBoxAndReopen() {
    ScriptScans({{1000, 2000}, {3000, 4000}});
    TMainForm form;
    form.show();
    TTrend trend(&form);
    QSignalSpy changes(&trend, &TTrend::OpenChanged);
    trend.SetOpen(true);
    TTrendWindow *window = WindowOf(form);
    window->close(); // what the close box does
    QVERIFY(!trend.IsOpen());
    form.GoButton->click();
    Ticks(form, 2); // while closed again
    trend.SetOpen(true);
    QCOMPARE(WindowOf(form), window); // the same window, not a second one
    QCOMPARE(form.findChildren<TTrendWindow *>().size(), 1);
    QVERIFY(window->isVisible());
    QCOMPARE(StatisticsLines(form).at(0),
             QStringLiteral("Ch 0: min 0.0625, max 0.1875, mean 0.1250 Volts"));
    trend.SetOpen(false);
    QVERIFY(!window->isVisible());
    QCOMPARE(changes.count(), 4);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    QCOMPARE(changes.at(2).at(0).toBool(), true);
    QCOMPARE(changes.at(3).at(0).toBool(), false);
}

void TrendWindowTest::closesWithTheMainWindow() {
    TMainForm form;
    form.show();
    auto *trend = new TTrend(&form); // as the program may own it: through the main window
    QSignalSpy changes(trend, &TTrend::OpenChanged);
    trend->SetOpen(true);
    QPointer<TTrendWindow> window = WindowOf(form);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    form.close();
    QVERIFY(!window->isVisible());
    QVERIFY(!trend->IsOpen());
    QCOMPARE(changes.count(), 2);
}

void TrendWindowTest::goneWithTheMainWindow() {
    auto *form = new TMainForm;
    QPointer<TTrend> trend = new TTrend(form);
    QVERIFY(HasReadingListeners());
    trend->SetOpen(true);
    QPointer<TTrendWindow> window = WindowOf(*form);
    QVERIFY(window);
    delete form;
    QVERIFY(!trend);
    QVERIFY(!window);
    QVERIFY(!HasReadingListeners()); // a later reading reaches nothing that is gone
}

void TrendWindowTest::mainWindowKeysUnchanged() {
    ScriptScans({{1000, 2000}, {1000, 2000}});
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TTrend trend(&form);
    trend.SetOpen(true);
    form.activateWindow();
    QTest::keyClick(&form, Qt::Key_Return); // Go
    QVERIFY(form.StopButton->isEnabled());
    QTest::keyClick(&form, Qt::Key_Escape); // Stop, and the trend window stays
    QVERIFY(form.GoButton->isEnabled());
    QVERIFY(trend.IsOpen());
}

// The plot moves its lines by scrolling and draws only strips again: after seconds of real
// polling, with a stop between, what the window shows is what drawing it afresh gives.
void TrendWindowTest::whatScrolledMatchesAFreshDrawing() {
    Korvex().scan = [](std::uint32_t, std::uint16_t *counts) {
        static std::uint16_t phase = 0;
        phase = static_cast<std::uint16_t>(phase + 4099);
        counts[0] = phase;
        counts[1] = static_cast<std::uint16_t>(65535 - phase / 2);
        return 0u;
    };
    TMainForm form;
    form.show();
    TTrend trend(&form);
    trend.SetOpen(true);
    TTrendWindow *window = WindowOf(form);
    window->resize(1000, 500);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    form.GoButton->click();
    QTest::qWait(1500);
    form.StopButton->click();
    QTest::qWait(700);
    form.GoButton->click();
    QTest::qWait(1500);
    form.StopButton->click();
    QTest::qWait(50); // the last paint
    TTrendPlot *plot = window->Plot;
    QVERIFY(plot->Runs().size() == 2);
    QCOMPARE(PixelsUnlikeAFreshDrawing(plot, QStringLiteral("trend")), 0);
}

QTEST_MAIN(TrendWindowTest)
#include "test_trend_window.moc"
