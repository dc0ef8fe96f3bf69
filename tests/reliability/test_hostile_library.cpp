// The whole program against a device library that answers badly within its C signature: the
// dialog's survey, the device chosen, the ticks and the rows must all stay sound.

#include "DetectUnit/DetectUnit.h"
#include "MainUnit/MainUnit.h"
#include "MainUnit/ReadingText.h"
#include "TestSupport.h"
#include "forms/Termination.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

namespace {

using Script = std::function<void()>;

// What the program should make of one library.
struct Outcome {
    // With no rows expected, the test also demands that no dialog opened at all.
    QStringList dialogRows; // the survey's rows; empty: the automatic device is taken
    QString flagged;        // the slots the survey flags, as digits
    int chosenSlot = -1;    // the row the user then accepts
    TDeviceIndex device = AutoDeviceIndex; // DeviceIndex for the range call and every scan
    QStringList readings;                  // the two labels once polling has stopped
    QList<int> bars;                       // the two bars then
    QString errorBox;                      // the scan-error box's text; empty: none
};

// The user presses Stop while this scan runs; no scan may follow it.
constexpr int StopDuringScan = 2;

// How ADC_GetScan answers. Scan k (from 1) writes 0x8000 + k and 0x1000 + k to channels 0 and 1
// and 0xFFFF to every further count it writes.
struct ScanScript {
    // By default a scan writes both channels and succeeds: scans are numbered from 1, so failAt 0
    // matches none.
    int written = 2;
    int failAt = 0;         // the scan that fails ...
    std::uint32_t code = 0; // ... with this code
    int delayMs = 0;
};

// This and the next two helpers set one trait and leave the rest at the defaults, so each test row
// names just what is unusual about its library.
ScanScript Writes(int counts) {
    ScanScript script;
    script.written = counts;
    return script;
}

ScanScript FailsAt(int scan, std::uint32_t code) {
    ScanScript script;
    script.failAt = scan;
    script.code = code;
    return script;
}

ScanScript Takes(int delayMs) {
    ScanScript script;
    script.delayMs = delayMs;
    return script;
}

// The scan number lives inside the callable, hence mutable, and starts from 0 with every call of
// ScriptScan. Copying the callable copies the number too, which lets the test wrap it later
// without losing its place.
void ScriptScan(ScanScript script = {}) {
    Korvex().scan = [script, scan = 0](std::uint32_t, std::uint16_t *counts) mutable {
        ++scan;
        if (script.delayMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(script.delayMs));
        // A failing scan returns before it writes, so the counts buffer stays as the caller passed
        // it.
        if (scan == script.failAt)
            return script.code;
        for (int entry = 0; entry < script.written; ++entry)
            counts[entry] = entry == 0   ? static_cast<std::uint16_t>(0x8000 + scan)
                            : entry == 1 ? static_cast<std::uint16_t>(0x1000 + scan)
                                         : std::uint16_t(0xFFFF);
        // Both returns must have the same type for the lambda's return type to be deduced, so this
        // is 0u and not 0.
        return 0u;
    };
}

const QStringList AfterScan1 = {QStringLiteral("Ch 0: 8001 Counts, 2.0500 Volts"),
                                QStringLiteral("Ch 1: 1001 Counts, 0.2560 Volts")};
// The volts read the same as after scan 1; the count, in hexadecimal, is what tells the two scans
// apart.
const QStringList AfterScan2 = {QStringLiteral("Ch 0: 8002 Counts, 2.0500 Volts"),
                                QStringLiteral("Ch 1: 1002 Counts, 0.2560 Volts")};
// The bars hold the raw count, so 0x8001 here pairs with "8001 Counts" in the label.
const QList<int> BarsAfterScan1 = {0x8001, 0x1001};
const QList<int> BarsAfterScan2 = {0x8002, 0x1002};

// The eight rows of a survey: the given slots' texts, "<no device at this index>" elsewhere.
QStringList Survey(const std::map<int, QString> &found) {
    // For {7: "Seven"} the rows run from "0: <no device at this index>" to "7: Seven"; a row's
    // position is its slot number.
    QStringList rows;
    for (int slot = 0; slot < DeviceSlotCount; ++slot) {
        const auto text = found.find(slot);
        rows << QString::number(slot) + QStringLiteral(": ") +
                    (text != found.end() ? text->second
                                         : QStringLiteral("<no device at this index>"));
    }
    return rows;
}

// The other fields keep the defaults of DeviceAnswer; the test rows then change the result, the
// reported name size or whether outputs are written.
DeviceAnswer Answer(std::uint32_t productId, std::string name) {
    DeviceAnswer answer;
    answer.productId = productId;
    answer.name = std::move(name);
    return answer;
}

// Sets the answer and the slot's bit in the mask together: slot 5 adds 0x20, and the bits of slots
// scripted earlier stay.
void ScriptSlotAnswer(int slot, const DeviceAnswer &answer) {
    Korvex().devices[static_cast<std::uint32_t>(slot)] = answer;
    Korvex().deviceMask |= 1u << slot;
}

// The automatic device, compatible, polled with counting scans.
Outcome Polled(const QStringList &readings = AfterScan2, const QList<int> &bars = BarsAfterScan2) {
    // The fields left alone carry meaning: no dialog rows, AutoDeviceIndex as the device and no
    // error box.
    Outcome outcome;
    outcome.readings = readings;
    outcome.bars = bars;
    return outcome;
}

// The survey's rows and the slot the user takes, then counting scans on that slot.
Outcome Chosen(const std::map<int, QString> &found, const QString &flagged, int slot) {
    // Starts from the plain polling outcome, since a device taken in the dialog must then behave
    // like the automatic one; only the index passed to the library differs.
    Outcome outcome = Polled();
    outcome.dialogRows = Survey(found);
    outcome.flagged = flagged;
    outcome.chosenSlot = slot;
    outcome.device = static_cast<TDeviceIndex>(slot);
    return outcome;
}

QStringList Rows(const TDetectForm &dialog) {
    QStringList rows;
    for (int row = 0; row < dialog.DeviceList->count(); ++row)
        rows << dialog.DeviceList->item(row)->text();
    return rows;
}

// Reads the program's global flags, so it has to run once the survey has filled them. Flags on
// slots 3 and 7 give "37".
QString FlaggedSlots() {
    QString flagged;
    for (int slot = 0; slot < DeviceSlotCount; ++slot)
        if (DeviceCompatible[slot])
            flagged += QString::number(slot);
    return flagged;
}

// Each label says what its bar shows: both from one scan, or both still as built.
bool RowsAgree() {
    // A bar at 0 fits two labels: the bare "Ch 0" from before the first scan, and the full reading
    // text for a count of 0. Any other count has to match its reading text exactly.
    for (int channel = 0; channel < ChannelCount; ++channel) {
        const int count = CountBars[channel]->value();
        const QString text = VoltLabels[channel]->text();
        const bool asBuilt = count == 0 && text == QStringLiteral("Ch %1").arg(channel);
        if (!asBuilt && text != ReadingText(channel, static_cast<std::uint16_t>(count)))
            return false;
    }
    return true;
}

} // namespace

// QtTest carries the data columns through the meta-type system, which needs these declarations.
// They specialise a Qt template, so they must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Outcome)

class HostileLibraryTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Runs before every data row, because the library script and the program's device index are
    // global and the row before has changed them.
    void init() { ResetProgramState(); }

    void programStaysSound_data();
    void programStaysSound();
};

// Scripts are only stored here, not run: this function is called before init, whose reset comes
// ahead of each row. Every row pairs a script with the outcome the program must reach.
void HostileLibraryTest::programStaysSound_data() {
    QTest::addColumn<Script>("library");
    QTest::addColumn<Outcome>("expected");

    // Name sizes above the 256-character buffer; the automatic index resolves to nothing.
    for (const std::uint32_t size : {257u, 300u, 65535u, 0xFFFFFFFFu}) {
        QTest::addRow("name size %u", size)
            << Script([size] {
                   // The name fills all 256 characters while the reported size claims more. The
                   // survey must show exactly those 256 characters, and just "Short" for the other
                   // slot.
                   DeviceAnswer full = Answer(0x8070, std::string(256, 'L'));
                   full.reportedNameSize = size;
                   ScriptSlotAnswer(4, full);
                   DeviceAnswer shortName = Answer(0x1234, "Short");
                   shortName.reportedNameSize = size;
                   ScriptSlotAnswer(6, shortName);
                   ScriptScan();
               })
            << Chosen({{4, QString(256, QLatin1Char('L'))},
                       {6, QStringLiteral("Short <not for this sample>")}},
                      QStringLiteral("4"), 4);
    }

    // Cycling letters instead of one repeated letter make a shifted or shortened name visible; the
    // last one, at index 255, is 'V' (255 % 26 = 21).
    std::string unterminated;
    for (int i = 0; i < 256; ++i)
        unterminated += static_cast<char>('A' + i % 26);
    QTest::newRow("256-character name, no terminator") << Script([unterminated] {
        ScriptSlotAnswer(2, Answer(0x8036, unterminated));
        ScriptScan();
    }) << Chosen({{2, QString::fromLatin1(unterminated.c_str())}}, QStringLiteral("2"), 2);

    QTest::newRow("failed slot query, outputs untouched")
        << Script([] {
               // The product ID set here never reaches the program, so slot 2 must show error 5
               // and stay unflagged, and the good answer from slot 3 must still be taken.
               DeviceAnswer silent = Answer(0x8070, "Ghost");
               silent.result = 5;
               silent.writesOutputs = false;
               ScriptSlotAnswer(2, silent);
               ScriptSlotAnswer(3, Answer(0x8070, "Bench"));
               ScriptScan();
           })
        << Chosen({{2, QStringLiteral("<device did not answer: error 5>")},
                   {3, QStringLiteral("Bench")}},
                  QStringLiteral("3"), 3);

    QTest::newRow("slot query succeeds, outputs untouched")
        << Script([] {
               // Success with nothing written must read as an empty name and an unsuitable device.
               // The expected text therefore begins with a space, right after the "2: " of the
               // row.
               DeviceAnswer silent = Answer(0x8070, "Ghost");
               silent.writesOutputs = false;
               ScriptSlotAnswer(2, silent);
               ScriptSlotAnswer(3, Answer(0x8070, "Bench"));
               ScriptScan();
           })
        << Chosen({{2, QStringLiteral(" <not for this sample>")}, {3, QStringLiteral("Bench")}},
                  QStringLiteral("3"), 3);

    QTest::newRow("product ID 0xFFFFFFFF")
        << Script([] {
               // The start-up query succeeds but names an unsuitable product, so the dialog has to
               // open instead of the automatic device being used.
               ScriptAutoDevice(0, 0xFFFFFFFF);
               ScriptSlotAnswer(1, Answer(0xFFFFFFFF, "Odd"));
               ScriptSlotAnswer(7, Answer(0x807F, "Seven"));
               ScriptScan();
           })
        << Chosen({{1, QStringLiteral("Odd <not for this sample>")}, {7, QStringLiteral("Seven")}},
                  QStringLiteral("7"), 7);

    // Every slot is announced but only slot 5 has an answer, so the other seven report error 2.
    // Bits 8 to 31 must lead to no query, which the test checks on the recorded calls.
    std::map<int, QString> allBits;
    for (int slot = 0; slot < DeviceSlotCount; ++slot)
        allBits[slot] = QStringLiteral("<device did not answer: error 2>");
    allBits[5] = QStringLiteral("Five");
    QTest::newRow("mask with all 32 bits") << Script([] {
        ScriptSlotAnswer(5, Answer(0x807F, "Five"));
        Korvex().deviceMask = 0xFFFFFFFF;
        ScriptScan();
    }) << Chosen(allBits, QStringLiteral("5"), 5);

    // The entries after the first two are all 0xFFFF, so one that found its way into a row would
    // stand out against the expected counts.
    QTest::newRow("scan writes the most counts") << Script([] {
        ScriptAutoDevice(0, 0x8070);
        ScriptScan(Writes(int(ScanMaxCounts)));
    }) << Polled();
    // The channel that was not written must read as a count of 0 with its full text, not keep the
    // label it was built with.
    QTest::newRow("scan writes only channel 0")
        << Script([] {
               ScriptAutoDevice(0, 0x8070);
               ScriptScan(Writes(1));
           })
        << Polled({QStringLiteral("Ch 0: 8002 Counts, 2.0500 Volts"),
                   QStringLiteral("Ch 1: 0000 Counts, 0.0000 Volts")},
                  {0x8002, 0});
    QTest::newRow("scan succeeds, writes nothing")
        << Script([] {
               ScriptAutoDevice(0, 0x8070);
               ScriptScan(Writes(0));
           })
        << Polled({QStringLiteral("Ch 0: 0000 Counts, 0.0000 Volts"),
                   QStringLiteral("Ch 1: 0000 Counts, 0.0000 Volts")},
                  {0, 0});
    // The scan outlasts the polling interval, so ticks fall due while it runs; they must neither
    // overlap it nor add a scan after Stop.
    QTest::newRow("scan takes 1 s") << Script([] {
        ScriptAutoDevice(0, 0x8070);
        ScriptScan(Takes(1000));
    }) << Polled();

    // Each class of failure code from every call that returns one: the start-up query (with a
    // compatible ID written all the same), a slot query, the range call and the second scan.
    for (const std::uint32_t code : {1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        // The code is shown as an unsigned decimal: 0x80000000 must appear as 2147483648, not as a
        // negative number.
        Outcome failing =
            Chosen({{3, QStringLiteral("<device did not answer: error %1>").arg(code)},
                    {5, QStringLiteral("Bench")}},
                   QStringLiteral("5"), 5);
        // The second scan fails, so the rows must still show the first one.
        failing.readings = AfterScan1;
        failing.bars = BarsAfterScan1;
        failing.errorBox = QStringLiteral("Error %1 from ADC_GetScan.").arg(code);
        QTest::addRow("result 0x%X", code) << Script([code] {
            ScriptAutoDevice(code, 0x8070);
            DeviceAnswer ghost = Answer(0x8070, "Ghost");
            ghost.result = code;
            ScriptSlotAnswer(3, ghost);
            ScriptSlotAnswer(5, Answer(0x8070, "Bench"));
            // The outcome has no field for this failure: the range call must be made once, and
            // start-up and polling must carry on regardless.
            Korvex().rangeResult = code;
            ScriptScan(FailsAt(2, code));
        }) << failing;
    }
}

// Runs one library through the whole program: start-up with or without the dialog, then polling up
// to Stop or the failing scan. Observations made inside callbacks are kept in locals and compared
// afterwards, since a QVERIFY that fails in a lambda leaves only that lambda.
void HostileLibraryTest::programStaysSound() {
    QFETCH(Script, library);
    QFETCH(Outcome, expected);
    // Has to come before the form is built, because the constructor already queries the library.
    library();

    // Start-up: the dialog, when it comes, must refuse every row it did not flag.
    QStringList rowsSeen;
    QString flaggedSeen;
    bool dialogStayedOpen = false;
    BeepCounter beeps;
    std::unique_ptr<TMainForm> form;
    {
        // The dialog opens inside the form's constructor, so its driver must exist first. The
        // block ends this driver before the one for the error box is made.
        ModalDriver dialogDriver([&](QWidget *modal) {
            auto *dialog = qobject_cast<TDetectForm *>(modal);
            QVERIFY(dialog);
            rowsSeen = Rows(*dialog);
            flaggedSeen = FlaggedSlots();
            // Go on an unflagged row must only beep and leave the dialog open; the beeps are
            // counted below.
            for (int row = 0; row < DeviceSlotCount; ++row) {
                if (!DeviceCompatible[row]) {
                    dialog->DeviceList->setCurrentRow(row);
                    dialog->GoButton->click();
                }
            }
            // Noted before the accepted row is tried, as that Go closes the dialog.
            dialogStayedOpen = dialog->isVisible();
            dialog->DeviceList->setCurrentRow(expected.chosenSlot);
            dialog->GoButton->click();
        });
        form = std::make_unique<TMainForm>();
        QCOMPARE(dialogDriver.ran(), !expected.dialogRows.isEmpty());
        QVERIFY(!dialogDriver.guardFired());
    }
    QCOMPARE(rowsSeen, expected.dialogRows);
    QCOMPARE(flaggedSeen, expected.flagged);
    if (!expected.dialogRows.isEmpty()) {
        QVERIFY(dialogStayedOpen);
        // One beep for each refused row: with "4" flagged among eight slots, seven beeps.
        QCOMPARE(beeps.count(), DeviceSlotCount - int(expected.flagged.size()));
    }
    QVERIFY(!TerminateRequested());
    QCOMPARE(DeviceIndex, expected.device);
    for (const KorvexCall &query : Korvex().callsOf(KorvexCall::Kind::QueryDeviceInfo))
        QVERIFY(query.deviceIndex == AutoDeviceIndex || query.deviceIndex < DeviceSlotCount);
    const auto ranges = Korvex().callsOf(KorvexCall::Kind::DACSetBoardRange);
    // A failing compare leaves the test here, so the element read next is known to exist.
    QCOMPARE(ranges.size(), std::size_t(1));
    QCOMPARE(ranges[0].deviceIndex, expected.device);

    // Polling, with every scan watched; the user presses Stop while the second scan runs.
    int scans = 0, inFlight = 0, mostInFlight = 0;
    bool runningAtEveryScan = true, rowsAgreeAtEveryScan = true;
    TMainForm *window = form.get();
    // The initialiser copies the row's script before the assignment replaces it, so the wrapper
    // watches each scan and then passes it on to that copy.
    Korvex().scan = [&, scan = Korvex().scan](std::uint32_t index, std::uint16_t *counts) {
        // Reads 2 or more if a tick starts a scan while another has not returned, for instance
        // from events handled during a scan.
        mostInFlight = std::max(mostInFlight, ++inFlight);
        runningAtEveryScan = runningAtEveryScan && window->ADPollTime->isActive() &&
                             !window->GoButton->isEnabled() && window->StopButton->isEnabled();
        // Checked as a scan begins, so it sees what the tick before it left, or the rows as built
        // at the first scan.
        rowsAgreeAtEveryScan = rowsAgreeAtEveryScan && RowsAgree();
        // Queued so that the click is handled by the event loop and not in the middle of the
        // library call. When this scan fails, Stop should already be disabled under the box, and
        // click() on a disabled button does nothing.
        if (++scans == StopDuringScan)
            QMetaObject::invokeMethod(
                window->StopButton, [window] { window->StopButton->click(); },
                Qt::QueuedConnection);
        const std::uint32_t result = scan(index, counts);
        --inFlight;
        return result;
    };
    QString boxText;
    bool idleUnderBox = false;
    // Set up before Go is pressed, because the box opens during a tick and blocks until someone
    // answers it.
    ModalDriver boxDriver([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        boxText = box->text();
        // Polling must already have stopped while the box is open, or ticks would go on behind it.
        idleUnderBox = !window->ADPollTime->isActive() && window->GoButton->isEnabled() &&
                       !window->StopButton->isEnabled();
        box->button(QMessageBox::Ok)->click();
    });

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->GoButton->click();
    // Go is also enabled before polling starts, so the scan count is needed to tell stopped from
    // not yet started. Ten seconds leaves room for the two scans of 1 s.
    QTRY_VERIFY_WITH_TIMEOUT(scans >= StopDuringScan && form->GoButton->isEnabled(), 10000);
    QTest::qWait(250); // more than one interval: no tick may follow Stop

    QCOMPARE(scans, StopDuringScan);
    QCOMPARE(mostInFlight, 1);
    QVERIFY(runningAtEveryScan);
    QVERIFY(rowsAgreeAtEveryScan);
    for (const KorvexCall &call : Korvex().callsOf(KorvexCall::Kind::ADC_GetScan))
        QCOMPARE(call.deviceIndex, expected.device);
    QCOMPARE(boxDriver.ran(), !expected.errorBox.isEmpty());
    QCOMPARE(boxText, expected.errorBox);
    // Without a box the flag keeps its initial false, so one compare serves both kinds of row.
    QCOMPARE(idleUnderBox, !expected.errorBox.isEmpty());

    QCOMPARE(QStringList({VoltLabels[0]->text(), VoltLabels[1]->text()}), expected.readings);
    QCOMPARE(QList<int>({CountBars[0]->value(), CountBars[1]->value()}), expected.bars);
    // Whatever the library did, the window must end up usable: shown, enabled and ready for
    // another Go.
    QVERIFY(form->isVisible() && form->isEnabled());
    QVERIFY(form->GoButton->isEnabled() && !form->StopButton->isEnabled());
    QVERIFY(!form->ADPollTime->isActive());
}

QTEST_MAIN(HostileLibraryTest)
#include "test_hostile_library.moc"
