// The main window at start-up: the device decision, the dialog path, the rows, keys and layout.

#include "DetectUnit/DetectUnit.h"
#include "MainUnit/MainUnit.h"
#include "MainUnit/TScrollBox.h"
#include "TestSupport.h"
#include "forms/Termination.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

namespace {
// Constructs TMainForm against a scripted Korvex library and checks the outcome: the device taken,
// the library calls made, and the resulting rows, fonts, geometry and key handling. The device
// decision runs inside the constructor, modal dialog included, so a test scripts its devices first
// and, where a dialog or message box will open, sets up a ModalDriver before the form to answer
// it. DeviceIndex, VoltLabels, CountBars and the termination request live outside the form, which
// is why init() resets the program state before each test function and each data row.
std::vector<std::uint32_t> IndicesOf(KorvexCall::Kind kind) {
    std::vector<std::uint32_t> indices;
    for (const KorvexCall &call : Korvex().callsOf(kind))
        indices.push_back(call.deviceIndex);
    return indices;
}

using Indices = std::vector<std::uint32_t>;
} // namespace

class MainFormTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init() { ResetProgramState(); }

    void automaticDeviceAccepted_data();
    void automaticDeviceAccepted();
    void automaticDeviceRefused_data();
    void automaticDeviceRefused();
    void dialogChoosesSlot5();
    void dialogClosedEndsQuietly();
    void initialWindow();
    void keys();
    void scrollBarOnlyBelow36Pixels();
    void unexpectedFailureAtCreationKeepsTheWindow();
};

void MainFormTest::automaticDeviceAccepted_data() {
    QTest::addColumn<std::uint32_t>("productId");
    // The ends of two runs of accepted IDs; the refused rows hold the values just outside them.
    for (const std::uint32_t id : {0x8036u, 0x8037u, 0x8070u, 0x807Fu})
        QTest::addRow("0x%X", id) << id;
}

void MainFormTest::automaticDeviceAccepted() {
    QFETCH(std::uint32_t, productId);
    ScriptAutoDevice(0, productId);

    TMainForm form;

    QVERIFY(form.findChildren<TDetectForm *>().isEmpty());
    QCOMPARE(DeviceIndex, AutoDeviceIndex);
    const auto queries = Korvex().callsOf(KorvexCall::Kind::QueryDeviceInfo);
    QCOMPARE(queries.size(), std::size_t(1));
    QCOMPARE(queries[0].deviceIndex, AutoDeviceIndex);
    QVERIFY(queries[0].productIdGiven);
    // The query asks for the product ID alone; the other outputs are not passed.
    QVERIFY(!queries[0].nameSizeGiven && !queries[0].nameGiven && !queries[0].furtherOutputsGiven);
    const auto ranges = Korvex().callsOf(KorvexCall::Kind::DACSetBoardRange);
    QCOMPARE(ranges.size(), std::size_t(1));
    QCOMPARE(ranges[0].deviceIndex, AutoDeviceIndex);
    QCOMPARE(ranges[0].rangeCode, 2u);
    QVERIFY(Korvex().callsOf(KorvexCall::Kind::GetDevices).empty());
    QVERIFY(!TerminateRequested());
}

void MainFormTest::automaticDeviceRefused_data() {
    QTest::addColumn<std::uint32_t>("result");
    QTest::addColumn<std::uint32_t>("productId");
    // The first four lie one step outside the accepted values: 0x8035 and 0x8038 around 0x8036 to
    // 0x8037, 0x806F and 0x8080 around 0x8070 to 0x807F.
    for (const std::uint32_t id : {0x8035u, 0x8038u, 0x806Fu, 0x8080u, 0u})
        QTest::addRow("product 0x%X", id) << 0u << id;
    // An ID that would pass is written here, but the nonzero result must decide: the output of a
    // failed query does not count.
    QTest::newRow("failed query, compatible ID written") << 1u << 0x8070u;
    QTest::newRow("failed query, largest code") << 0xFFFFFFFFu << 0x8036u;
}

void MainFormTest::automaticDeviceRefused() {
    QFETCH(std::uint32_t, result);
    QFETCH(std::uint32_t, productId);
    ScriptAutoDevice(result, productId);
    QString title;
    ModalDriver driver([&](QWidget *dialog) {
        title = dialog->windowTitle();
        // The form's constructor is waiting for the dialog, so it goes on only once the dialog is
        // closed.
        dialog->close();
    });

    TMainForm form;

    QVERIFY(driver.ran());
    QCOMPARE(title, QStringLiteral("USB Device Selection"));
    QVERIFY(TerminateRequested());
}

void MainFormTest::dialogChoosesSlot5() {
    // Result 2 fails the automatic device, which forces the dialog.
    ScriptAutoDevice(2, 0);
    ScriptSlot(5, 0x8070, "Chosen");
    // A QPointer turns null when its object is destroyed, which lets the test see that the dialog
    // is gone after the constructor.
    QPointer<TDetectForm> dialogSeen;
    ModalDriver driver([&](QWidget *dialog) {
        dialogSeen = qobject_cast<TDetectForm *>(dialog);
        QVERIFY(dialogSeen);
        QVERIFY(dialog->isModal());
        // The row number is the device index: row 5 has to end up as DeviceIndex 5.
        dialogSeen->DeviceList->setCurrentRow(5);
        dialogSeen->GoButton->click();
    });

    TMainForm form;

    QVERIFY(driver.ran());
    QVERIFY(dialogSeen.isNull()); // destroyed once its result was read
    QCOMPARE(DeviceIndex, 5u);
    QCOMPARE(IndicesOf(KorvexCall::Kind::DACSetBoardRange), Indices{5});
    QCOMPARE(Korvex().callsOf(KorvexCall::Kind::DACSetBoardRange)[0].rangeCode, 2u);
    QVERIFY(!TerminateRequested());
    QCOMPARE(VoltLabels.size(), std::size_t(2));
}

void MainFormTest::dialogClosedEndsQuietly() {
    ScriptAutoDevice(0, 0x1234);
    ScriptSlot(0, 0x8070, "Usable");
    QPointer<QWidget> dialogSeen;
    ModalDriver driver([&](QWidget *dialog) {
        dialogSeen = dialog;
        // A usable device is selected, yet closing the dialog without Go must not take it.
        qobject_cast<TDetectForm *>(dialog)->DeviceList->setCurrentRow(0);
        dialog->close();
    });

    TMainForm form;

    QVERIFY(driver.ran());
    QVERIFY(dialogSeen.isNull());
    QVERIFY(TerminateRequested());
    QVERIFY(Korvex().callsOf(KorvexCall::Kind::DACSetBoardRange).empty());
    QVERIFY(VoltLabels.empty() && CountBars.empty());
    QVERIFY(form.VoltPanel->findChildren<QLabel *>().isEmpty());
    QVERIFY(form.CountPanel->findChildren<QProgressBar *>().isEmpty());
    // The spacer is 36 high once rows are built (see initialWindow); without rows it stays at 50.
    QCOMPARE(form.SpacerBevel->height(), 50);
    QVERIFY(!form.isVisible());
}

void MainFormTest::initialWindow() {
    ScriptAutoDevice(0, 0x8070);
    TMainForm form;
    form.show();
    // The focus check below needs an active window, not merely an exposed one.
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QCOMPARE(form.windowTitle(), QStringLiteral("MainForm"));
    QCOMPARE(form.size(), QSize(684, 117));
    QCOMPARE(form.ControlPanel->geometry(), QRect(0, 0, 129, 117));
    // The widths add up: 129 + 555 = 684. The scroll box's frame takes 2 pixels on each side,
    // leaving a viewport of 551 by 113, which the panels share as 249 + 302.
    QCOMPARE(form.ScrollBox1->geometry(), QRect(129, 0, 555, 117));
    QCOMPARE(form.ScrollBox1->viewport()->size(), QSize(551, 113));
    QCOMPARE(form.VoltPanel->geometry(), QRect(0, 0, 249, 113));
    QCOMPARE(form.CountPanel->geometry(), QRect(249, 0, 302, 113));
    QCOMPARE(form.GoButton->geometry(), QRect(8, 8, 113, 25));
    QCOMPARE(form.StopButton->geometry(), QRect(8, 40, 113, 25));
    // Two rows of 17 pixels plus the bevel's pixel above and below: 2 * 17 + 2 = 36.
    QCOMPARE(form.SpacerBevel->height(), 36);
    QCOMPARE(form.font().pixelSize(), 11);
    // The designed face where the font database has it, else the first of this system's chosen
    // stand-ins that it has. On Windows the form asks for the designed face's outline successor
    // (Windows' own is a bitmap face, Wine's a TrueType file of bitmaps only).
#ifdef Q_OS_WIN
    QCOMPARE(form.font().family(), QStringLiteral("Microsoft Sans Serif"));
    // Given to Qt; Qt keeps substitutes in lower case.
    QCOMPARE(QFont::substitutes(QStringLiteral("Microsoft Sans Serif")),
             QStringList{QStringLiteral("liberation sans")});
    const QStringList faces{QStringLiteral("Microsoft Sans Serif"),
                            QStringLiteral("Liberation Sans")};
#else
    QCOMPARE(form.font().family(), QStringLiteral("MS Sans Serif"));
    // (The stand-in goes to fontconfig, and the face picked below is what shows it.)
    const QStringList faces{QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")};
#endif
    const QStringList known = QFontDatabase::families();
    const auto available = std::find_if(
        faces.begin(), faces.end(), [&known](const QString &face) { return known.contains(face); });
    QVERIFY(available != faces.end());
    // The family checked above is only the name asked for; QFontInfo tells which face is really
    // used.
    QCOMPARE(QFontInfo(form.font()).family(), *available);
    // One face for every control.
    for (const QWidget *control : form.findChildren<QWidget *>())
        QCOMPARE(QFontInfo(control->font()).family(), *available);
    QVERIFY(!form.windowIcon().isNull());

    QVERIFY(form.GoButton->isEnabled());
    QVERIFY(!form.StopButton->isEnabled());
    QCOMPARE(QApplication::focusWidget(), form.GoButton);
    QVERIFY(!form.ADPollTime->isActive());
    QCOMPARE(form.ADPollTime->interval(), 200);
    QCOMPARE(form.ADPollTime->timerType(), Qt::PreciseTimer);

    QCOMPARE(VoltLabels.size(), std::size_t(2));
    QCOMPARE(CountBars.size(), std::size_t(2));
    for (int channel = 0; channel < 2; ++channel) {
        QLabel *label = VoltLabels[channel];
        QProgressBar *bar = CountBars[channel];
        QCOMPARE(label->parentWidget(), form.VoltPanel);
        QCOMPARE(bar->parentWidget(), form.CountPanel);
        QCOMPARE(label->text(), QStringLiteral("Ch %1").arg(channel));
        QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        // Stacked inside the 1-pixel bevel, 17 pixels high, side by side with no gap.
        QCOMPARE(label->geometry(), QRect(1, 1 + 17 * channel, 247, 17));
        // The panel's 302 pixels less the bevel on both sides leave 300. Channel 1 starts at 1 +
        // 17 = 18 and ends just above the bottom bevel.
        QCOMPARE(bar->geometry(), QRect(1, 1 + 17 * channel, 300, 17));
        QCOMPARE(bar->minimum(), 0);
        // The largest 16-bit count, so a bar takes the raw count as its value without scaling.
        QCOMPARE(bar->maximum(), 65535);
        QCOMPARE(bar->value(), 0);
        QVERIFY(!bar->isTextVisible());
    }
    QVERIFY(Korvex().callsOf(KorvexCall::Kind::ADC_GetScan).empty());

    form.resize(900, 117); // bars widen, labels keep their panel's width
    // The window grew by 900 - 684 = 216 pixels, all of which go to the bars. The check retries
    // because the layout may need a turn of the event loop.
    QTRY_COMPARE(CountBars[0]->width(), 300 + 216);
    QCOMPARE(form.VoltPanel->width(), 249);
    QCOMPARE(VoltLabels[0]->width(), 247);
}

void MainFormTest::keys() {
    ScriptAutoDevice(0, 0x8070);
    // Scans succeed without writing counts, so a tick that fires while polling is on opens no
    // error box to take the keys.
    Korvex().scan = [](std::uint32_t, std::uint16_t *) {
        return 0u;
    };
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QTest::keyClick(&form, Qt::Key_Escape); // Stop is disabled: nothing
    QVERIFY(form.GoButton->isEnabled() && !form.ADPollTime->isActive());
    QTest::keyClick(&form, Qt::Key_Return, Qt::ControlModifier); // not with Ctrl
    QTest::keyClick(&form, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(&form, Qt::Key_Return, Qt::AltModifier);
    QVERIFY(form.GoButton->isEnabled());

    // This key goes to the focused button, Go, while the keys sent to the form test its own
    // handling.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // Go
    QVERIFY(!form.GoButton->isEnabled() && form.StopButton->isEnabled());
    QVERIFY(form.ADPollTime->isActive());
    QTest::keyClick(&form, Qt::Key_Return); // Go is disabled now: nothing
    QVERIFY(form.ADPollTime->isActive());
    QTest::keyClick(&form, Qt::Key_Escape, Qt::ControlModifier);
    QVERIFY(form.ADPollTime->isActive());
    QTest::keyClick(&form, Qt::Key_Escape); // Stop
    QVERIFY(form.GoButton->isEnabled() && !form.StopButton->isEnabled());
    QVERIFY(!form.ADPollTime->isActive());

    QTest::keyClick(&form, Qt::Key_Enter, Qt::KeypadModifier); // keypad Enter: Go
    QVERIFY(form.ADPollTime->isActive());
    form.StopButton->setFocus();
    QTest::keyClick(form.StopButton, Qt::Key_Return); // the focused button: Stop
    QVERIFY(!form.ADPollTime->isActive());

    // Only the two buttons take the focus.
    form.GoButton->setFocus();
    // Tab skips a disabled button, and Stop is disabled while idle, so it is enabled by hand. The
    // second Tab must then wrap straight back to Go, which shows that nothing else is in the
    // chain.
    form.StopButton->setEnabled(true);
    QTest::keyClick(form.GoButton, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.StopButton);
    QTest::keyClick(form.StopButton, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.GoButton);
}

void MainFormTest::scrollBarOnlyBelow36Pixels() {
    ScriptAutoDevice(0, 0x8070);
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QScrollBar *bar = form.ScrollBox1->verticalScrollBar();
    // The frame's share of the height. Adding it to a wanted viewport height gives the form height
    // that produces exactly that viewport.
    const int border = form.ScrollBox1->height() - form.ScrollBox1->viewport()->height();

    // The rows need exactly 36 pixels, so this is the smallest height without a scroll bar.
    form.resize(684, 36 + border);
    QTRY_COMPARE(form.ScrollBox1->viewport()->height(), 36);
    QVERIFY(!bar->isVisible());
    QVERIFY(!form.ScrollBox1->horizontalScrollBar()->isVisible());

    for (const int visible : {35, 30, 20}) {
        form.resize(684, visible + border);
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(form.ScrollBox1->viewport()->height(), visible);
        // The divisions drop the remainder. With 30 pixels visible the range is 36 - 30 = 6, a
        // page is 270 / 10 = 27 and an arrow step is 27 / 10 = 2.
        QCOMPARE(bar->maximum(), 36 - visible);
        QCOMPARE(bar->pageStep(), visible * 9 / 10);
        QCOMPARE(bar->singleStep(), std::max(1, visible * 9 / 10 / 10));
        QVERIFY(bar->hasTracking());
        QVERIFY(!form.ScrollBox1->horizontalScrollBar()->isVisible());
    }
    // With only a few pixels visible an arrow step still moves the rows, a pixel at a time.
    for (const int visible : {9, 5, 1}) {
        form.resize(684, visible + border);
        QTRY_COMPARE(form.ScrollBox1->viewport()->height(), visible);
        bar->setValue(0);
        // With 9 pixels visible a page is 81 / 10 = 8 and a tenth of that is 0; without the
        // minimum of 1 the arrows would do nothing.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(bar->value(), 1);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // For a single visible pixel 1 * 9 / 10 is 0, so passing here also requires a page step
        // that never drops to 0.
        QVERIFY(bar->value() > 1);
    }
    // Both panels scroll together.
    bar->setValue(bar->maximum());
    QCOMPARE(form.VoltPanel->mapTo(&form, QPoint()).y(),
             form.CountPanel->mapTo(&form, QPoint()).y());
    // A negative position means the top of the rows has moved above the viewport.
    QVERIFY(form.VoltPanel->mapTo(form.ScrollBox1->viewport(), QPoint()).y() < 0);

    form.resize(684, 200);
    QTRY_VERIFY(!bar->isVisible());
    // The page step follows the viewport even while the bar is hidden: 200 less the 4-pixel frame
    // is 196, and 196 * 9 / 10 gives 176.
    QCOMPARE(bar->pageStep(), form.ScrollBox1->viewport()->height() * 9 / 10);
}

void MainFormTest::unexpectedFailureAtCreationKeepsTheWindow() {
    ScriptAutoDevice(0, 0x8070);
    Korvex().devices[AutoDeviceIndex].throws = true;
    // The scan succeeds and delivers a count, so the tick below gets as far as having a value to
    // show and no row to show it in.
    Korvex().scan = [](std::uint32_t, std::uint16_t *counts) {
        counts[0] = 7;
        return 0u;
    };
    QString text;
    ModalDriver driver([&](QWidget *modal) {
        text = qobject_cast<QMessageBox *>(modal)->text();
        modal->close();
    });

    TMainForm form;

    QVERIFY(driver.ran());
    QCOMPARE(text, QStringLiteral("Unexpected error: device query blew up"));
    QVERIFY(!TerminateRequested()); // the window still opens, holding what was built: no rows
    QVERIFY(VoltLabels.empty() && CountBars.empty());
    form.show();
    form.GoButton->click();
    form.ADPollTimeTimer(nullptr); // a tick finds no rows to set, and says nothing
    // Still polling: an exception in the tick would have stopped the timer and opened a message
    // box.
    QVERIFY(form.ADPollTime->isActive());
    form.StopButton->click();
}

QTEST_MAIN(MainFormTest)
#include "test_main_form.moc"
