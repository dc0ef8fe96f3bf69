// Go, Stop and the poll tick: states, the rows a tick sets, scan errors and their message box.

#include "MainUnit/DecimalSeparator.h"
#include "MainUnit/InputFirstTicks.h"
#include "MainUnit/MainUnit.h"
#include "TestSupport.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Runs the poll cycle of TMainForm against a scripted scan function, either through Go and the
// real timer or by calling ADPollTimeTimer directly. A good scan goes on to each channel's bar and
// then its label; a failed or throwing one returns the window to idle and opens a message box.
// Scans() counts the library calls, so a test can tell that no tick reached the library even where
// the rows alone would not show it. init() scripts an acceptable automatic device, so the forms
// open without the selection dialog.
std::size_t Scans() {
    return Korvex().callsOf(KorvexCall::Kind::ADC_GetScan).size();
}

// A library that answers every scan with these counts (only as many entries as given).
void ScriptCounts(std::vector<std::uint16_t> counts) {
    // The counts are captured by value because the scan runs long after this function has
    // returned. Entries beyond the given ones are left as the caller set them, which
    // shortScanLeavesZero relies on.
    Korvex().scan = [counts](std::uint32_t, std::uint16_t *buffer) {
        std::copy(counts.begin(), counts.end(), buffer);
        return 0u;
    };
}

struct Idle {
    static bool In(const TMainForm &form) {
        return form.GoButton->isEnabled() && !form.StopButton->isEnabled() &&
               !form.ADPollTime->isActive();
    }
};

void ExpectInitialRows() {
    for (int channel = 0; channel < 2; ++channel) {
        QCOMPARE(VoltLabels[channel]->text(), QStringLiteral("Ch %1").arg(channel));
        QCOMPARE(CountBars[channel]->value(), 0);
    }
}

// Measures how far a bar is filled by counting the pure lime pixels along its middle row. The mask
// drops the alpha byte, so only the colour is compared.
int LimeColumns(QProgressBar *bar) {
    const QImage image = bar->grab().toImage();
    int columns = 0;
    for (int x = 0; x < image.width(); ++x)
        columns += (image.pixel(x, image.height() / 2) & 0xFFFFFF) == 0x00FF00 ? 1 : 0;
    return columns;
}
} // namespace

class PollingTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() {
        ResetProgramState();
        // The separator outlives a form, and separatorChangeAppliesToLaterTicks switches it to a
        // comma; the texts expected elsewhere need the point back.
        ReadDecimalSeparator(QLocale::c());
        ScriptAutoDevice(0, 0x8070);
    }

    void goAndStop();
    void goThenStopWithinAnIntervalRunsNoTick();
    void tickSetsBarThenLabel();
    void shortScanLeavesZero();
    void barFill_data();
    void barFill();
    void scanError_data();
    void scanError();
    void stopDuringSlowScan();
    void stopWhileATickIsHeldRunsNoScan();
    void separatorChangeAppliesToLaterTicks();
    void unexpectedFailureInATickStopsAndReports();
};

void PollingTest::goAndStop() {
    TMainForm form;
    QVERIFY(Idle::In(form));
    for (int round = 0; round < 3; ++round) {
        form.GoButton->click();
        QVERIFY(!form.GoButton->isEnabled() && form.StopButton->isEnabled());
        QVERIFY(form.ADPollTime->isActive());
        form.GoButton->click(); // disabled: no second Go
        form.StopButton->click();
        QVERIFY(Idle::In(form));
        form.StopButton->click();
        QVERIFY(Idle::In(form));
    }
}

void PollingTest::goThenStopWithinAnIntervalRunsNoTick() {
    ScriptCounts({100, 200});
    TMainForm form;
    form.GoButton->click();
    // 50 ms is well inside the 200 ms interval, and the 400 ms after Stop span two intervals, so a
    // timer left running would show up as a scan.
    QTest::qWait(50);
    form.StopButton->click();
    QTest::qWait(400);
    QCOMPARE(Scans(), std::size_t(0));
    ExpectInitialRows();
}

void PollingTest::tickSetsBarThenLabel() {
    ScriptCounts({32768, 1});
    TMainForm form;
    QStringList seenWhenBarsMoved;
    for (int channel = 0; channel < 2; ++channel)
        connect(CountBars[channel], &QProgressBar::valueChanged, this, [&] {
            // Notes both labels at the moment a bar moves, which makes the order of updates
            // visible. valueChanged comes only for a changed value, so both scripted counts differ
            // from the initial 0.
            seenWhenBarsMoved << VoltLabels[0]->text() + QStringLiteral(" | ") +
                                     VoltLabels[1]->text();
        });

    form.GoButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(Scans(), std::size_t(1), 1000);
    form.StopButton->click();

    QCOMPARE(Korvex().callsOf(KorvexCall::Kind::ADC_GetScan)[0].deviceIndex, AutoDeviceIndex);
    QCOMPARE(CountBars[0]->value(), 32768);
    QCOMPARE(CountBars[1]->value(), 1);
    QCOMPARE(VoltLabels[0]->text(), QStringLiteral("Ch 0: 8000 Counts, 2.0500 Volts"));
    QCOMPARE(VoltLabels[1]->text(), QStringLiteral("Ch 1: 0001 Counts, 0.0001 Volts"));
    // Bar 0 moved before label 0 changed; row 0 was done before bar 1 moved.
    QCOMPARE(seenWhenBarsMoved,
             QStringList({QStringLiteral("Ch 0 | Ch 1"),
                          QStringLiteral("Ch 0: 8000 Counts, 2.0500 Volts | Ch 1")}));
    // Stop leaves the last reading.
    QVERIFY(Idle::In(form));
    QCOMPARE(VoltLabels[0]->text(), QStringLiteral("Ch 0: 8000 Counts, 2.0500 Volts"));
}

void PollingTest::shortScanLeavesZero() {
    ScriptCounts({65535});
    TMainForm form;
    CountBars[1]->setValue(5); // a leftover that a zeroed buffer must overwrite
    // Calling the handler directly skips the timer and the hold, so the rows are set when it
    // returns.
    form.ADPollTimeTimer(nullptr);
    // Full scale shows 4.1000, which fits count * 4.1 / 65535. Dividing by 65536 would show 4.0999
    // here.
    QCOMPARE(VoltLabels[0]->text(), QStringLiteral("Ch 0: FFFF Counts, 4.1000 Volts"));
    QCOMPARE(VoltLabels[1]->text(), QStringLiteral("Ch 1: 0000 Counts, 0.0000 Volts"));
    QCOMPARE(CountBars[1]->value(), 0);
}

void PollingTest::barFill_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("fill");
    QTest::newRow("empty") << 0 << 0.0;
    QTest::newRow("half") << 32768 << 0.5;
    QTest::newRow("full") << 65535 << 1.0;
}

void PollingTest::barFill() {
    QFETCH(int, count);
    QFETCH(double, fill);
    ScriptCounts({static_cast<std::uint16_t>(count), 0});
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ADPollTimeTimer(nullptr);
    const int inner = CountBars[0]->width() - 2; // inside the bar's 1-pixel frame
    // One column of tolerance allows for rounding: a bar 300 pixels wide has 298 inside its frame,
    // and half of that is 149.
    QVERIFY(std::abs(LimeColumns(CountBars[0]) - fill * inner) <= 1.0);
    QCOMPARE(LimeColumns(CountBars[1]), 0);
}

void PollingTest::scanError_data() {
    QTest::addColumn<std::uint32_t>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("1") << 1u << "Error 1 from ADC_GetScan.";
    // From this code on, a signed 32-bit conversion would print a negative number; the message
    // must show the unsigned value.
    QTest::newRow("0x80000000") << 0x80000000u << "Error 2147483648 from ADC_GetScan.";
    QTest::newRow("0xFFFFFFFF") << 0xFFFFFFFFu << "Error 4294967295 from ADC_GetScan.";
}

void PollingTest::scanError() {
    QFETCH(std::uint32_t, code);
    QFETCH(QString, message);
    Korvex().scan = [code](std::uint32_t, std::uint16_t *counts) {
        counts[0] = counts[1] = 4242; // written, but a failed scan is never read
        return code;
    };
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QString title, text;
    bool idleBeneath = false, warning = false, okOnly = false;
    ModalDriver driver([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        warning = box->icon() == QMessageBox::Warning;
        okOnly = box->standardButtons() == QMessageBox::Ok;
        // Read while the box is open. The box runs its own event loop, so a timer not stopped
        // beforehand would go on scanning beneath it.
        idleBeneath = Idle::In(form);
        box->button(QMessageBox::Ok)->click();
    });
    form.GoButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(driver.ran(), 2000);
    QTRY_VERIFY(!QApplication::activeModalWidget());

    QCOMPARE(title, QStringLiteral("ADC_GetScan Error"));
    QCOMPARE(text, message);
    QVERIFY(warning && okOnly && idleBeneath);
    QVERIFY(Idle::In(form));
    QCOMPARE(Scans(), std::size_t(1));
    ExpectInitialRows(); // the failed first tick changed nothing

    // One press of Go resumes.
    ScriptCounts({16, 20});
    form.GoButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(Scans(), std::size_t(2), 1000);
    form.StopButton->click();
    // 20 is 0014 in hexadecimal, and 20 * 4.1 / 65535 is about 0.00125, shown as 0.0013.
    QCOMPARE(VoltLabels[1]->text(), QStringLiteral("Ch 1: 0014 Counts, 0.0013 Volts"));
}

void PollingTest::stopDuringSlowScan() {
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool stopSeenDuringScan = false;
    Korvex().scan = [&](std::uint32_t, std::uint16_t *counts) {
        // The user clicks Stop while the scan blocks; the click waits in the queue.
        const QPoint centre = form.StopButton->rect().center();
        // Posted rather than sent, so the click is delivered only when the event loop runs again.
        // The queue takes ownership of the event and deletes it.
        QCoreApplication::postEvent(
            form.StopButton,
            new QMouseEvent(QEvent::MouseButtonPress, centre, form.StopButton->mapToGlobal(centre),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(form.StopButton,
                                    new QMouseEvent(QEvent::MouseButtonRelease, centre,
                                                    form.StopButton->mapToGlobal(centre),
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        // Longer than the 200 ms interval, so the next tick is already due when the scan returns
        // and competes with the waiting click.
        QThread::msleep(300);
        // Stop would be disabled by now if the click had been handled in the middle of the scan.
        stopSeenDuringScan = !form.StopButton->isEnabled();
        counts[0] = 300;
        counts[1] = 301;
        return 0u;
    };
    form.GoButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(Scans(), std::size_t(1), 1000);
    QTRY_VERIFY(Idle::In(form));
    QVERIFY(!stopSeenDuringScan);
    QCOMPARE(CountBars[1]->value(), 301); // the running tick finished its rows
    QTest::qWait(500);
    QCOMPARE(Scans(), std::size_t(1)); // and no later tick ran
}

// The timer's tick is held for a turn of the event loop, and Stop is pressed in that turn: the
// held tick is dropped, and no scan follows the press.
void PollingTest::stopWhileATickIsHeldRunsNoScan() {
    ScriptCounts({100, 200});
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    bool heldAtThePress = false;
    // Connected after the window's own handler: it runs once the tick is held.
    connect(form.ADPollTime, &QTimer::timeout, this, [&] {
        if (!form.StopButton->isEnabled())
            return;
        // Read before the click, because Stop drops the held tick.
        heldAtThePress = form.PollTicks->holding();
        QTest::mouseClick(form.StopButton, Qt::LeftButton);
    });
    form.GoButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(Idle::In(form), 2000);
    QVERIFY(heldAtThePress);
    // More than two intervals, enough for a tick that was dropped too late to show up as a scan.
    QTest::qWait(500);
    QCOMPARE(Scans(), std::size_t(0));
    ExpectInitialRows();
}

void PollingTest::separatorChangeAppliesToLaterTicks() {
    ScriptCounts({32768, 32768});
    TMainForm form;
    form.ADPollTimeTimer(nullptr);
    QCOMPARE(VoltLabels[0]->text(), QStringLiteral("Ch 0: 8000 Counts, 2.0500 Volts"));
    // Changed while the form exists: the label text is built anew at each tick, so the next one
    // picks up the comma.
    ReadDecimalSeparator(QLocale(QLocale::German, QLocale::Germany));
    form.ADPollTimeTimer(nullptr);
    QCOMPARE(VoltLabels[0]->text(), QStringLiteral("Ch 0: 8000 Counts, 2,0500 Volts"));
    QCOMPARE(VoltLabels[1]->text(), QStringLiteral("Ch 1: 8000 Counts, 2,0500 Volts"));
}

void PollingTest::unexpectedFailureInATickStopsAndReports() {
    // The return type is spelled out because a body that only throws would be deduced as void.
    Korvex().scan = [](std::uint32_t, std::uint16_t *) -> std::uint32_t {
        throw std::runtime_error("scan blew up");
    };
    TMainForm form;
    QString title, text;
    bool idleBeneath = false;
    ModalDriver driver([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        idleBeneath = Idle::In(form);
        box->accept();
    });
    form.GoButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(driver.ran(), 2000);
    QCOMPARE(title, QStringLiteral("adcview"));
    QCOMPARE(text, QStringLiteral("Unexpected error: scan blew up"));
    QVERIFY(idleBeneath);
    // Two more intervals pass, and the count must stay at the one scan that threw.
    QTest::qWait(400);
    QCOMPARE(Scans(), std::size_t(1));
    ExpectInitialRows();
}

QTEST_MAIN(PollingTest)
#include "test_polling.moc"
