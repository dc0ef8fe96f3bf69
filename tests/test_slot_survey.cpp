// One slot's query and its list row, against a library that answers well or badly.

#include "TestSupport.h"
#include "core/SlotSurvey.h"

#include <QtTest>

// Scripts what the simulated library answers for a slot, runs the survey code on it and compares
// the row texts and recorded calls that come out. An answer goes through QuerySlot into a
// SlotFinding, from which SlotRowText makes the list row and SlotIsCompatible the verdict. The
// scripted devices and the call record are reached through Korvex() and shared by the test
// functions, so state is reset before each one. Declaring the metatype lets a whole answer be a
// column of a test table.
Q_DECLARE_METATYPE(DeviceAnswer)

class SlotSurveyTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Qt Test runs this before each test function and before each row of a table. The exact call
    // counts further down hold only if calls from earlier tests are gone.
    void init() { ResetProgramState(); }

    void rowText_data();
    void rowText();
    void queryAsksForEverythingButTheFurtherOutputs();
    void presence_data();
    void presence();
    void surveyAsksOnceThenEachPresentSlotInTurn();
};

void SlotSurveyTest::rowText_data() {
    QTest::addColumn<DeviceAnswer>("answer");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("compatible");

    const auto answer = [](std::uint32_t productId, std::string name) {
        DeviceAnswer a;
        a.productId = productId;
        a.name = std::move(name);
        return a;
    };
    QTest::newRow("compatible 0x8036") << answer(0x8036, "Meter A") << "4: Meter A" << true;
    QTest::newRow("compatible 0x8037") << answer(0x8037, "Meter B") << "4: Meter B" << true;
    QTest::newRow("compatible 0x8070") << answer(0x8070, "X") << "4: X" << true;
    QTest::newRow("compatible 0x807F") << answer(0x807F, "X") << "4: X" << true;
    // The first four are the nearest neighbours of the accepted ids: 0x8035 and 0x8038 around
    // 0x8036 and 0x8037, 0x806F and 0x8080 around 0x8070 to 0x807F.
    for (const std::uint32_t other : {0x8035u, 0x8038u, 0x806Fu, 0x8080u, 0u, 0xFFFFFFFFu})
        QTest::addRow("other product 0x%X", other)
            << answer(other, "Other") << "4: Other <not for this sample>" << false;
    // An empty name still leaves the separator, so the row ends in a blank; in the next row two
    // blanks meet before the note.
    QTest::newRow("name size 0, compatible") << answer(0x8070, "") << "4: " << true;
    QTest::newRow("name size 0, other")
        << answer(0x1234, "") << "4:  <not for this sample>" << false;

    DeviceAnswer fullName = answer(0x8070, std::string(256, 'N'));
    QTest::newRow("256 characters, no terminator")
        << fullName << QStringLiteral("4: ") + QString(256, QLatin1Char('N')) << true;
    // The length 7 is given because a string built from the literal alone would already end at the
    // NUL, and "ice" would never reach the query.
    DeviceAnswer nulInside = answer(0x8070, std::string("Dev\0ice", 7));
    QTest::newRow("name ends at a NUL") << nulInside << "4: Dev" << true;
    // 0xDF is one Latin-1 character. Read as UTF-8 the lone byte would be malformed and the row
    // would differ.
    DeviceAnswer latin1 = answer(0x8070, "Me\xDF");
    QTest::newRow("8-bit characters") << latin1 << QStringLiteral("4: Me\u00DF") << true;

    // A length above the capacity must never read past the 256-character buffer.
    for (const std::uint32_t lie : {257u, 300u, 65535u, 0xFFFFFFFFu}) {
        // All 256 places hold an 'L', so a row cut too short shows as well as one read too far.
        // The lies run from one too many up to 0xFFFFFFFF, which would wrap to 0 if 1 were added
        // in 32 bits.
        DeviceAnswer liar = answer(0x8070, std::string(256, 'L'));
        liar.reportedNameSize = lie;
        QTest::addRow("reported name size %u", lie)
            << liar << QStringLiteral("4: ") + QString(256, QLatin1Char('L')) << true;
    }

    // The product is a compatible one and the name is filled in, yet with a result other than 0
    // neither may influence the row or the verdict.
    DeviceAnswer failed = answer(0x8070, "Ghost");
    failed.result = 5;
    QTest::newRow("failed query, outputs written")
        << failed << "4: <device did not answer: error 5>" << false;
    failed.writesOutputs = false;
    QTest::newRow("failed query, outputs untouched")
        << failed << "4: <device did not answer: error 5>" << false;
    // The code must print as unsigned, not as -1.
    failed.result = 0xFFFFFFFF;
    QTest::newRow("failed query, largest code")
        << failed << "4: <device did not answer: error 4294967295>" << false;
}

void SlotSurveyTest::rowText() {
    QFETCH(DeviceAnswer, answer);
    QFETCH(QString, row);
    QFETCH(bool, compatible);
    Korvex().devices[4] = answer;

    const SlotFinding finding = QuerySlot(4);

    QCOMPARE(SlotRowText(4, finding), row);
    QCOMPARE(SlotIsCompatible(finding), compatible);
}

void SlotSurveyTest::queryAsksForEverythingButTheFurtherOutputs() {
    ScriptSlot(6, 0x8070, "Dev");
    QuerySlot(6);
    const auto queries = Korvex().callsOf(KorvexCall::Kind::QueryDeviceInfo);
    QCOMPARE(queries.size(), std::size_t(1));
    QCOMPARE(queries[0].deviceIndex, 6u);
    QVERIFY(queries[0].productIdGiven && queries[0].nameSizeGiven && queries[0].nameGiven);
    // The size passed in is the capacity of the name buffer, the same 256 that limits the names in
    // the table above.
    QCOMPARE(queries[0].nameSizeIn, 256u);
    QVERIFY(!queries[0].furtherOutputsGiven);
}

void SlotSurveyTest::presence_data() {
    QTest::addColumn<std::uint32_t>("mask");
    QTest::addColumn<QString>("present");
    QTest::newRow("none") << 0u << "";
    QTest::newRow("slot 3") << 0x08u << "3";
    QTest::newRow("bits above 7 only") << 0xFFFFFF00u << "";
    QTest::newRow("all 32 bits") << 0xFFFFFFFFu << "01234567";
}

void SlotSurveyTest::presence() {
    QFETCH(std::uint32_t, mask);
    QFETCH(QString, present);
    QString found;
    // Digits are added in slot order, so mask 0x08, bit 3 alone, gives "3", and a full mask gives
    // eight digits and no more.
    for (int slot = 0; slot < DeviceSlotCount; ++slot)
        if (SlotPresent(mask, slot))
            found += QString::number(slot);
    QCOMPARE(found, present);
}

// Bits above slot 7 name no slot; slot 2 does not answer; the others are absent.
void SlotSurveyTest::surveyAsksOnceThenEachPresentSlotInTurn() {
    // Scripted in the order 5, 0, 2, so the ascending queries expected below cannot come from the
    // order of scripting.
    ScriptSlot(5, 0x1234, "Other");
    ScriptSlot(0, 0x8070, "Bench");
    ScriptSlot(2, 0x8037, "Ghost");
    // The slot stays present and only its query fails, so its row must show the error and not an
    // absent device.
    Korvex().devices[2].result = 7;
    Korvex().deviceMask |= 0xFFFFFF00u;

    const TSlotSurvey survey = SurveySlots();

    QStringList rows;
    for (int slot = 0; slot < DeviceSlotCount; ++slot)
        rows << SlotRowText(slot, survey[static_cast<std::size_t>(slot)]);
    QCOMPARE(rows,
             QStringList({"0: Bench", "1: <no device at this index>",
                          "2: <device did not answer: error 7>", "3: <no device at this index>",
                          "4: <no device at this index>", "5: Other <not for this sample>",
                          "6: <no device at this index>", "7: <no device at this index>"}));
    // Writing each call as a word lets one comparison check count and order together: the device
    // mask is fetched once and first, and slots 1, 3, 4, 6 and 7 are not queried.
    QString calls;
    for (const KorvexCall &call : Korvex().calls)
        calls += call.kind == KorvexCall::Kind::GetDevices
                     ? QStringLiteral("devices ")
                     : QStringLiteral("query %1 ").arg(call.deviceIndex);
    QCOMPARE(calls, QStringLiteral("devices query 0 query 2 query 5 "));
}

QTEST_MAIN(SlotSurveyTest)
#include "test_slot_survey.moc"
