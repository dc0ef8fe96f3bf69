// The trend window's tools against known readings: the tool row and context menu that the
// window opens without, span and scale by their shortcuts with the statistics they show, the
// cursor's readout by keys and pointer, pause while readings keep coming, and saving the plot.

#include "MainUnit/DecimalSeparator.h"
#include "MainUnit/MainUnit.h"
#include "TestSupport.h"
#include "TrendUnit/Trend.h"
#include "TrendUnit/TrendPlot.h"
#include "TrendUnit/TrendWindow.h"
#include "core/Volts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace {
constexpr std::int64_t Second = 1'000'000'000;

std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Add(TTrendHistory &history, std::int64_t timeNs, std::uint16_t count0, std::uint16_t count1) {
    TReading reading;
    reading.monotonicNs = timeNs;
    reading.counts = {count0, count1};
    history.Add(reading);
}

QStringList StatisticsLines(const TTrendWindow &window) {
    QStringList lines;
    for (const QLabel *label : window.StatisticsLabels)
        lines << label->text();
    return lines;
}

// A window of its own over a history the test fills: readings of known age.
struct Fixture {
    TTrendHistory history;
    TTrendWindow window{history, nullptr};

    bool Show() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Readings 5 minutes, 30 s and 5 s old: each span shows a different set.
    void AddReadingsOfThreeAges() {
        const std::int64_t now = SteadyNowNs();
        Add(history, now - 300 * Second, 64000, 0);  // 4.0000 V, 0 V
        Add(history, now - 30 * Second, 16000, 32);  // 1.0000 V, 0.0020 V
        Add(history, now - 5 * Second, 32000, 1440); // 2.0000 V, 0.0900 V
    }

    // Those readings shown, and the plot saved.
    bool SaveThreeAges(const QString &path) {
        AddReadingsOfThreeAges();
        if (!Show())
            return false;
        window.Refresh();
        return window.SavePictureTo(path);
    }
};

} // namespace

class TrendWindowToolsTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() {
        ResetProgramState();
        ReadDecimalSeparator(QLocale::c());
    }

    void opensAsBeforeAndToolsOnRequest();
    void plotMenuTheSameAtEveryOpening();
    void plotMenuFromTheKeysChoosesByEnter();
    void spanAndScaleByShortcuts();
    void cursorReadoutByKeys();
    void cursorFollowsThePointer();
    void fittedAxisHoldsStillWhileTheSignalStaysInside();
    void pauseHoldsWhileReadingsArrive();
    void scrolledWithCursorMatchesAFreshDrawing_data();
    void scrolledWithCursorMatchesAFreshDrawing();
    void savesPng();
    void savesPdfOfOnePage();
    void saveDialogAndFailure();
};

void TrendWindowToolsTest::opensAsBeforeAndToolsOnRequest() {
    Fixture fixture;
    TTrendWindow &window = fixture.window;
    QVERIFY(fixture.Show());
    QCOMPARE(window.size(), QSize(640, 320));
    QVERIFY(!window.ToolRow->isVisible());
    const QRect plotBefore = window.Plot->geometry();
    QCOMPARE(plotBefore.top(), window.layout()->contentsMargins().top()); // nothing above it

    // The context menu holds every tool, checked as the window opens.
    QStringList menu;
    for (const QAction *action : window.Plot->actions())
        menu << (action->isSeparator() ? QStringLiteral("-")
                                       : action->text() + (action->isChecked() ? "*" : ""));
    QCOMPARE(menu.join(QLatin1Char(' ')),
             QStringLiteral("&Full Range* Fit to &Signal - Last &10 Seconds Last &Minute* Last 10 "
                            "M&inutes - &Pause Save Pi&cture\u2026 - Show &Tools"));
    QCOMPARE(window.Actions.PlotMenu->actions(), window.Plot->actions());

    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
    QVERIFY(window.ToolRow->isVisible());
    QCOMPARE(window.size(), QSize(640, 320)); // the plot gives it room
    QTRY_VERIFY(window.Plot->geometry().top() > plotBefore.top());
    QStringList names;
    for (QAction *action : window.ToolRow->actions())
        if (!action->isSeparator())
            names << window.ToolRow->widgetForAction(action)->accessibleName();
    QCOMPARE(names, (QStringList{"Full Range", "Fit to Signal", "Last 10 Seconds", "Last Minute",
                                 "Last 10 Minutes", "Pause", "Save Picture"}));
    QCOMPARE(window.ToolRow->accessibleName(), QStringLiteral("Trend tools"));
    QTest::keyClick(&window, Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!window.ToolRow->isVisible());
}

// Opened by the pointer and by either key, three rounds: the same menu each time, its items as a
// screen reader reads them, the first one active when the keys opened it, none for the pointer.
// Where it opens: at the pointer, or from the keys at the plot's middle (where Qt puts a widget's
// own menu then).
void TrendWindowToolsTest::plotMenuTheSameAtEveryOpening() {
    Fixture fixture;
    TTrendWindow &window = fixture.window;
    TTrendPlot *plot = window.Plot;
    QVERIFY(fixture.Show());
    QCOMPARE(QApplication::focusWidget(), plot);
    const QStringList items{"Full Range",
                            "Fit to Signal",
                            "-",
                            "Last 10 Seconds",
                            "Last Minute",
                            "Last 10 Minutes",
                            "-",
                            "Pause",
                            "Save Picture\u2026",
                            "-",
                            "Show Tools"};
    QStringList fromKeys = items;
    fromKeys[0] += QLatin1Char('*');
    const QPoint click(plot->width() / 3, plot->height() / 3);
    const QPoint keysPosition =
        plot->mapToGlobal(QRect(plot->width() / 2, 0, 1, plot->height()).center());
    struct Opening {
        const char *name;
        std::function<void()> open;
        QPoint position;
        QStringList items;
    };
    const std::vector<Opening> openings{
        {"pointer",
         [&] {
             QContextMenuEvent event(QContextMenuEvent::Mouse, click, plot->mapToGlobal(click));
             QApplication::sendEvent(plot, &event);
         },
         plot->mapToGlobal(click), items},
        {"Menu key", [&] { QTest::keyClick(plot, Qt::Key_Menu); }, keysPosition, fromKeys},
        {"Shift+F10", [&] { QTest::keyClick(plot, Qt::Key_F10, Qt::ShiftModifier); }, keysPosition,
         fromKeys}};
    for (int round = 0; round < 3; ++round) {
        for (const Opening &opening : openings) {
            const QByteArray where =
                QByteArray(opening.name) + ", round " + QByteArray::number(round + 1);
            const OpenedMenu opened = ReadMenuOpenedBy(opening.open);
            QVERIFY2(opened.shown, where);
            QCOMPARE(opened.items, opening.items);
            QVERIFY2(opened.menu == window.Actions.PlotMenu, where);
            QCOMPARE(opened.position, opening.position);
        }
    }
}

// Enter chooses the first tool, the full range, while the axis is fitted to the signal.
void TrendWindowToolsTest::plotMenuFromTheKeysChoosesByEnter() {
    Fixture fixture;
    TTrendWindow &window = fixture.window;
    QVERIFY(fixture.Show());
    window.SetScale(TVoltScale::FitToSignal);
    QTest::keyClick(window.Plot, Qt::Key_Menu);
    QTRY_VERIFY(window.Actions.PlotMenu->isVisible());
    QTest::keyClick(window.Actions.PlotMenu, Qt::Key_Return);
    QVERIFY(window.Actions.FullRange->isChecked());
    QCOMPARE(window.Plot->ShownVoltRange(), FullVoltRange);
    QTRY_VERIFY(!window.Actions.PlotMenu->isVisible());
}

void TrendWindowToolsTest::spanAndScaleByShortcuts() {
    Fixture fixture;
    fixture.AddReadingsOfThreeAges();
    TTrendWindow &window = fixture.window;
    QVERIFY(fixture.Show());
    window.Refresh();
    const QStringList minute{QStringLiteral("Ch 0: min 1.0000, max 2.0000, mean 1.5000 Volts"),
                             QStringLiteral("Ch 1: min 0.0020, max 0.0900, mean 0.0460 Volts")};
    QCOMPARE(StatisticsLines(window), minute);

    QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(window.Plot->ShownSpan(), TTrendSpan::TenSeconds);
    QVERIFY(window.Actions.Spans[0]->isChecked() && !window.Actions.Spans[1]->isChecked());
    QCOMPARE(StatisticsLines(window),
             (QStringList{QStringLiteral("Ch 0: min 2.0000, max 2.0000, mean 2.0000 Volts"),
                          QStringLiteral("Ch 1: min 0.0900, max 0.0900, mean 0.0900 Volts")}));
    QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(window.Plot->ShownSpan(), TTrendSpan::TenMinutes);
    QCOMPARE(StatisticsLines(window),
             (QStringList{QStringLiteral("Ch 0: min 1.0000, max 4.0000, mean 2.3333 Volts"),
                          QStringLiteral("Ch 1: min 0.0000, max 0.0900, mean 0.0307 Volts")}));
    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(StatisticsLines(window), minute);

    // Fitted to what the minute shows: both channels, 0.002 to 2 V.
    QCOMPARE(window.Plot->ShownVoltRange(), FullVoltRange);
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(window.Actions.FitToSignal->isChecked() && !window.Actions.FullRange->isChecked());
    QCOMPARE(window.Plot->ShownVoltRange(),
             FittedVoltRange(TenthMicrovolts(32), TenthMicrovolts(32000)));
    QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier); // 2 V and 90 mV only: fitted anew
    QCOMPARE(window.Plot->ShownVoltRange(),
             FittedVoltRange(TenthMicrovolts(1440), TenthMicrovolts(32000)));
    QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(window.Plot->ShownVoltRange(), FullVoltRange);
    // The spans' own words when nothing is shown.
    TTrendHistory empty;
    TTrendWindow bare(empty, nullptr);
    bare.SetSpan(TTrendSpan::TenMinutes);
    QCOMPARE(StatisticsLines(bare).at(0),
             QStringLiteral("Ch 0: no readings in the last 10 minutes"));
}

void TrendWindowToolsTest::cursorReadoutByKeys() {
    Fixture fixture;
    const std::int64_t now = SteadyNowNs();
    Add(fixture.history, now - 3 * Second, 16000, 100);
    Add(fixture.history, now - 2 * Second, 16001, 200);
    fixture.history.Stop(); // a gap: the keys cross it
    Add(fixture.history, now - Second, 16002, 44);
    TTrendWindow &window = fixture.window;
    TTrendPlot *plot = window.Plot;
    QVERIFY(fixture.Show());
    window.Refresh();
    QCOMPARE(QApplication::focusWidget(), plot);
    QTest::mouseMove(plot, QPoint(1, 1)); // the pointer off the data, wherever it was
    const QString statistics = StatisticsLines(window).join(QStringLiteral("; "));
    QCOMPARE(plot->accessibleDescription(), statistics);
    QVERIFY(!plot->CursorReading());

    const QRegularExpression readout(QStringLiteral("^(\\d+)\\.(\\d) s ago: (.*)$"));
    const auto readoutAt = [&](double seconds, const QString &volts) {
        const QRegularExpressionMatch match = readout.match(plot->CursorText());
        QVERIFY2(match.hasMatch(), qPrintable(plot->CursorText()));
        const double back = match.captured(1).toInt() + match.captured(2).toInt() / 10.0;
        QVERIFY2(back >= seconds && back < seconds + 0.5, qPrintable(plot->CursorText()));
        QCOMPARE(match.captured(3), volts);
        QCOMPARE(plot->accessibleDescription(), plot->CursorText()); // for a screen reader
    };
    QTest::keyClick(plot, Qt::Key_Left); // shown at the newest
    readoutAt(1.0, QStringLiteral("Ch 0 1.0001 V, Ch 1 0.0028 V"));
    QTest::keyClick(plot, Qt::Key_Left); // across the gap
    readoutAt(2.0, QStringLiteral("Ch 0 1.0001 V, Ch 1 0.0125 V"));
    QTest::keyClick(plot, Qt::Key_Left);
    QTest::keyClick(plot, Qt::Key_Left); // stays at the oldest shown
    readoutAt(3.0, QStringLiteral("Ch 0 1.0000 V, Ch 1 0.0063 V"));
    QTest::keyClick(plot, Qt::Key_Right);
    readoutAt(2.0, QStringLiteral("Ch 0 1.0001 V, Ch 1 0.0125 V"));
    ReadDecimalSeparator(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(plot->CursorText().endsWith(QStringLiteral("Ch 0 1,0001 V, Ch 1 0,0125 V")));
    ReadDecimalSeparator(QLocale::c());

    // Keys reach the plot, which has the focus: Escape leaves the cursor, not the window.
    QTest::keyClick(plot, Qt::Key_Escape);
    QVERIFY(!plot->CursorReading());
    QVERIFY(plot->CursorText().isEmpty());
    QVERIFY(window.isVisible());
    QCOMPARE(plot->accessibleDescription(), statistics);
    QTest::keyClick(plot, Qt::Key_Escape); // the window's, as before
    QVERIFY(!window.isVisible());
}

void TrendWindowToolsTest::cursorFollowsThePointer() {
    Fixture fixture;
    const std::int64_t now = SteadyNowNs();
    Add(fixture.history, now - 40 * Second, 16000, 0);
    Add(fixture.history, now - 20 * Second, 32000, 0);
    TTrendWindow &window = fixture.window;
    TTrendPlot *plot = window.Plot;
    QVERIFY(fixture.Show());
    window.Refresh();
    QTRY_VERIFY(plot->ShownUntil() > 0);
    QTest::qWait(50); // laid out by its first paint
    // A third of the way from the right edge: 20 s back, nearer the newer reading.
    const QPoint third(plot->width() * 2 / 3, plot->height() / 2);
    QTest::mouseMove(plot, third);
    QTRY_VERIFY(plot->CursorReading().has_value());
    QCOMPARE(*plot->CursorReading(), std::size_t{1});
    QTest::mouseMove(plot, QPoint(plot->width() / 4, plot->height() / 2));
    QTRY_COMPARE(*plot->CursorReading(), std::size_t{0});
    QVERIFY(plot->CursorText().endsWith(QStringLiteral("Ch 0 1.0000 V, Ch 1 0.0000 V")));
    QTest::mouseMove(plot, QPoint(1, 1)); // off the data: gone
    QTRY_VERIFY(!plot->CursorReading());
}

// Fitted, the axis holds still tick after tick while the signal stays inside it and fills a fair
// part of it: here channel 1 lies at 0 V, on the axis' bottom, and channel 0 wanders up to near
// its top. Fitting it anew would make the axis twitch (to 0 to 2 V at 1.45 V).
void TrendWindowToolsTest::fittedAxisHoldsStillWhileTheSignalStaysInside() {
    Fixture fixture;
    TTrendWindow &window = fixture.window;
    Add(fixture.history, SteadyNowNs() - Second, 16000, 0); // 1 V, 0 V
    QVERIFY(fixture.Show());
    window.SetScale(TVoltScale::FitToSignal);
    const TVoltRange fitted = window.Plot->ShownVoltRange();
    QCOMPARE(fitted, (TVoltRange{0, 15'000'000, 5'000'000}));
    for (int tick = 0; tick < 50; ++tick) {
        // Up from 0.25 V to 1.45 V in 20 ticks, and down again.
        const int phase = tick % 40;
        const auto count = static_cast<std::uint16_t>(4000 + 960 * std::min(phase, 40 - phase));
        Add(fixture.history, SteadyNowNs(), count, 0);
        window.Refresh();
        QVERIFY2(window.Plot->ShownVoltRange() == fitted, QByteArray::number(tick));
    }
    QCOMPARE(StatisticsLines(window).at(1),
             QStringLiteral("Ch 1: min 0.0000, max 0.0000, mean 0.0000 Volts"));
}

// Paused, the picture and the statistics hold while polling and the history go on; resumed,
// the window shows now, readings taken while paused included.
void TrendWindowToolsTest::pauseHoldsWhileReadingsArrive() {
    ScriptAutoDevice(0, 0x8070);
    auto value = std::make_shared<std::uint16_t>(16000); // what every scan reads now
    Korvex().scan = [value](std::uint32_t, std::uint16_t *counts) -> std::uint32_t {
        counts[0] = *value;
        counts[1] = 0;
        return 0;
    };
    TMainForm form;
    form.show();
    TTrend trend(&form);
    trend.SetOpen(true);
    auto *window = form.findChild<TTrendWindow *>();
    QVERIFY(window);
    form.GoButton->click();
    form.ADPollTimeTimer(nullptr); // 1 V
    const QStringList held = StatisticsLines(*window);
    QCOMPARE(held.at(0), QStringLiteral("Ch 0: min 1.0000, max 1.0000, mean 1.0000 Volts"));
    const std::int64_t until = window->Plot->ShownUntil();

    window->Actions.Pause->trigger();
    QVERIFY(window->IsPaused());
    QCOMPARE(window->windowTitle(), QStringLiteral("Trend \u2014 Paused"));
    *value = 48000;
    form.ADPollTimeTimer(nullptr); // 3 V
    form.ADPollTimeTimer(nullptr);
    QTest::qWait(1100); // the idle refresh too
    QCOMPARE(StatisticsLines(*window), held);
    QCOMPARE(window->Plot->ShownUntil(), until);
    QVERIFY(form.StopButton->isEnabled()); // still polling
    QVERIFY2(VoltLabels[0]->text().contains(QStringLiteral("3.0000")),
             qPrintable(VoltLabels[0]->text()));

    QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier); // resume
    QVERIFY(!window->IsPaused());
    QCOMPARE(window->windowTitle(), QStringLiteral("Trend"));
    QVERIFY2(StatisticsLines(*window).at(0).startsWith(
                 QStringLiteral("Ch 0: min 1.0000, max 3.0000, mean ")),
             qPrintable(StatisticsLines(*window).at(0)));
    QVERIFY(window->Plot->ShownUntil() > until);

    // Closed while paused, it opens again running: it shows now.
    window->Actions.Pause->trigger();
    QVERIFY(window->IsPaused());
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!trend.IsOpen());
    *value = 64000;
    form.ADPollTimeTimer(nullptr); // 4 V, while closed
    trend.SetOpen(true);
    QCOMPARE(form.findChild<TTrendWindow *>(), window);
    QVERIFY(!window->IsPaused());
    QVERIFY(!window->Actions.Pause->isChecked());
    QVERIFY(!window->Plot->IsHeld());
    QCOMPARE(window->windowTitle(), QStringLiteral("Trend"));
    QVERIFY2(StatisticsLines(*window).at(0).startsWith(
                 QStringLiteral("Ch 0: min 1.0000, max 4.0000, mean ")),
             qPrintable(StatisticsLines(*window).at(0)));
    const std::int64_t reopened = window->Plot->ShownUntil();
    QTest::qWait(20);
    form.ADPollTimeTimer(nullptr);
    QVERIFY(window->Plot->ShownUntil() > reopened);
}

// Fitted, with the cursor shown, the plot still scrolls and draws strips: after seconds of real
// polling what the window shows is what drawing it afresh gives, cursor and readout included,
// also when the font changes beneath the readout (its measures are kept from reading to reading).
void TrendWindowToolsTest::scrolledWithCursorMatchesAFreshDrawing_data() {
    QTest::addColumn<int>("fontChange"); // points, while the cursor is shown
    QTest::newRow("font as opened") << 0;
    QTest::newRow("smaller font") << -3;
    QTest::newRow("larger font") << 4;
}

void TrendWindowToolsTest::scrolledWithCursorMatchesAFreshDrawing() {
    QFETCH(int, fontChange);
    ScriptAutoDevice(0, 0x8070);
    Korvex().scan = [](std::uint32_t, std::uint16_t *counts) {
        static std::uint16_t phase = 0;
        phase = static_cast<std::uint16_t>((phase + 97) % 1500); // 0 to 94 mV
        counts[0] = phase;
        counts[1] = static_cast<std::uint16_t>(1500 - phase / 2);
        return 0u;
    };
    TMainForm form;
    form.show();
    TTrend trend(&form);
    trend.SetOpen(true);
    auto *window = form.findChild<TTrendWindow *>();
    window->resize(1000, 500);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->SetScale(TVoltScale::FitToSignal);
    form.GoButton->click();
    QTest::qWait(1200);
    window->Plot->MoveCursor(-3);
    QVERIFY(window->Plot->CursorReading());
    QTest::qWait(600);
    if (fontChange != 0) {
        QFont font = window->Plot->font();
        font.setPointSize(font.pointSize() + fontChange);
        window->Plot->setFont(font);
    }
    QTest::qWait(900);
    form.StopButton->click();
    QTest::qWait(50);                       // the last paint
    QVERIFY(window->Plot->CursorReading()); // it moved along with its reading
    QVERIFY(window->Plot->ShownVoltRange().top < 2'000'000);
    QCOMPARE(PixelsUnlikeAFreshDrawing(window->Plot, QStringLiteral("trend-tools")), 0);
}

void TrendWindowToolsTest::savesPng() {
    Fixture fixture;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("trend.png"));
    QVERIFY(fixture.SaveThreeAges(path));
    const QImage image(path);
    TTrendPlot *plot = fixture.window.Plot;
    // The screen's ratio: 2 where the test runs at twice the pixels.
    const qreal ratio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                            : 1.0;
    QCOMPARE(plot->devicePixelRatioF(), ratio);
    QCOMPARE(image.size(), plot->size() * ratio);
    QImage shown = plot->grab().toImage().convertToFormat(image.format());
    shown.setDevicePixelRatio(1); // a file has no ratio: the pixels alone
    QCOMPARE(image, shown);
}

void TrendWindowToolsTest::savesPdfOfOnePage() {
    Fixture fixture;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("trend.PDF"));
    QVERIFY(fixture.SaveThreeAges(path));
#ifdef Q_OS_WIN
    // No PDF reader under Wine: a PDF file of one page object.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF-"));
    QCOMPARE(pdf.count("/Type /Page\n"), 1);
    return;
#endif
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    QVERIFY(info.waitForFinished());
    QCOMPARE(info.exitCode(), 0);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\nPages: +1\n"))), qPrintable(text));
    const QSize plot = fixture.window.Plot->size();
    // The plot's size at 96 dots per inch, in whole points.
    const QRegularExpressionMatch page =
        QRegularExpression(QStringLiteral("\nPage size: +(\\d+) x (\\d+) pts")).match(text);
    QVERIFY2(page.hasMatch(), qPrintable(text));
    QCOMPARE(page.captured(1).toInt(), static_cast<int>(std::ceil(plot.width() * 0.75)));
    QCOMPARE(page.captured(2).toInt(), static_cast<int>(std::ceil(plot.height() * 0.75)));
    // Text, not a picture of it: the labels come back out as words.
    QProcess words;
    words.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    QVERIFY(words.waitForFinished());
    const QString content = QString::fromUtf8(words.readAllStandardOutput());
    for (const char *word : {"Volts", "Ch 0", "now", "30 s ago", "4.0"})
        QVERIFY2(content.contains(QLatin1String(word)), qPrintable(content));
}

void TrendWindowToolsTest::saveDialogAndFailure() {
    Fixture fixture;
    QVERIFY(fixture.Show());
    QString proposed;
    {
        ModalDriver driver([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->reject();
        });
        QTest::keyClick(&fixture.window, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(driver.ran());
    }
    QVERIFY2(QRegularExpression(QStringLiteral("^adcview-trend-\\d{8}-\\d{6}\\.png$"))
                 .match(proposed)
                 .hasMatch(),
             qPrintable(proposed));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("missing/trend.png"));
    QString shown;
    {
        ModalDriver driver([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            QCOMPARE(box->windowTitle(), QStringLiteral("Cannot Save Picture"));
            shown = box->text();
            box->accept();
        });
        QVERIFY(!fixture.window.SavePictureTo(path));
        QVERIFY(driver.ran());
    }
    QVERIFY2(shown.startsWith(QStringLiteral("Cannot save the picture to the file\n") +
                              QDir::toNativeSeparators(path) + QStringLiteral("\n\n")),
             qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral(".\n\nNothing is saved.")), qPrintable(shown));
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_MAIN(TrendWindowToolsTest)
#include "test_trend_window_tools.moc"
