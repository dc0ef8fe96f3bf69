// The recording reader: the header, rows of good and failed scans as the core's writer makes
// them, line ends, cut last lines, faulty lines named with their line, times across summer
// time's changes, and chunks of any size.

#include "core/CsvRow.h"
#include "core/RecordReader.h"
#include "core/RecordRowScan.h"
#include "core/Recorder.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {
// 2026-10-25 01:00 UTC: Europe/Berlin goes back from +02:00 to +01:00 (03:00 local becomes 02:00).
constexpr std::int64_t BerlinAutumnChangeMs = 1792890000000;
// 2026-03-29 01:00 UTC: Europe/Berlin goes on from +01:00 to +02:00 (02:00 local becomes 03:00).
constexpr std::int64_t BerlinSpringChangeMs = 1774746000000;
// 2026-12-16 08:01:02.345 UTC.
constexpr std::int64_t DecemberMs = 1797408062345;

// For a failed scan the tests pass counts of 0, as that is what the reader is expected to give for
// its empty columns.
TRecordRow Row(std::int64_t utcMs, std::uint16_t ch0, std::uint16_t ch1, std::uint32_t error = 0) {
    TRecordRow row;
    row.utcMs = utcMs;
    row.counts = {ch0, ch1};
    row.error = error;
    return row;
}

// A row's line as the recorder writes it, the time at the given offset from UTC.
QByteArray Line(const TRecordRow &row, int offsetSeconds, std::int64_t elapsedNs = 12'345'000'000) {
    // The line comes from the same CsvRow the recorder uses and ends in a line feed, which some
    // tests take off. The default elapsed time is written as 12.345, the text that later tests
    // look for and replace.
    TReading reading;
    reading.wallMs = row.utcMs;
    reading.counts = row.counts;
    reading.error = row.error;
    return CsvRow(IsoTime(row.utcMs, offsetSeconds), elapsedNs, reading);
}

QByteArray Lines(const std::vector<TRecordRow> &rows, int offsetSeconds) {
    // Each line carries the same default elapsed time, so rows made this way have only their wall
    // time to tell their order.
    QByteArray text;
    for (const TRecordRow &row : rows)
        text += Line(row, offsetSeconds);
    return text;
}

int BerlinOffset(std::int64_t utcMs) {
    // Holds only from the winter before the spring change to the winter after the autumn one. The
    // instant of a change already has the new offset, so the comparison includes it in spring and
    // excludes it in autumn.
    const bool summer = utcMs >= BerlinSpringChangeMs && utcMs < BerlinAutumnChangeMs;
    return summer ? 7200 : 3600;
}

// Rows every 200 ms from a second before the change to a second after, in Berlin's time.
QByteArray BerlinRowsAround(std::int64_t changeMs, std::vector<TRecordRow> &rows) {
    QByteArray text = CsvHeader();
    // Both ends are included, which makes 11 rows, and 12 lines with the header.
    for (std::int64_t ms = changeMs - 1000; ms <= changeMs + 1000; ms += 200) {
        // Neighbouring rows are 200 ms apart, so ms / 200 goes up by one and each row has its own
        // count: a row lost or given twice is seen by more than its time.
        rows.push_back(Row(ms, static_cast<std::uint16_t>(ms / 200 % 65536), 7));
        text += Line(rows.back(), BerlinOffset(ms));
    }
    return text;
}

// Compares time, counts and error code in order and prints the first row that differs. A differing
// number of rows gives false without a message.
bool SameRows(const std::vector<TRecordRow> &a, const std::vector<TRecordRow> &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].utcMs != b[i].utcMs || a[i].counts != b[i].counts || a[i].error != b[i].error) {
            qWarning("row %zu: %lld %u %u %u, expected %lld %u %u %u", i,
                     static_cast<long long>(a[i].utcMs), a[i].counts[0], a[i].counts[1], a[i].error,
                     static_cast<long long>(b[i].utcMs), b[i].counts[0], b[i].counts[1],
                     b[i].error);
            return false;
        }
    }
    return true;
}

// One parse with all it leaves behind. The result starts as Rows so that Parse enters its loop,
// and the parser is kept for questions about lines, pending bytes and the problem.
struct TParsed {
    TRecordParser::Result result = TRecordParser::Result::Rows;
    std::vector<TRecordRow> rows;
    TRecordParser parser;
};

// The text in chunks of `chunk` bytes (0: whole), then the end of the input.
void Parse(const QByteArray &text, std::size_t chunk, TParsed &parsed) {
    // An empty text makes the step 0 as well, but the loop is then never entered and only Finish
    // is called, so an empty file is judged there.
    const std::size_t size = static_cast<std::size_t>(text.size());
    const std::size_t step = chunk == 0 ? size : chunk;
    // Feeding stops at the first result other than Rows. The last chunk is cut to what is left: 10
    // bytes in chunks of 4 go in as 4, 4 and 2.
    for (std::size_t at = 0; at < size && parsed.result == TRecordParser::Result::Rows; at += step)
        parsed.result =
            parsed.parser.Feed(text.constData() + at, std::min(step, size - at), parsed.rows);
    // Finish is called only if no line was refused, so that it does not replace the earlier
    // result.
    if (parsed.result == TRecordParser::Result::Rows)
        parsed.result = parsed.parser.Finish();
}
} // namespace

using TRows = std::vector<TRecordRow>;
// Lets a column of test data hold a vector of rows and QFETCH take it out again.
Q_DECLARE_METATYPE(TRows)

class RecordReaderTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void recordings_data();
    void recordings();
    void notRecordings_data();
    void notRecordings();
    void everyChunkSplitGivesTheSameRows();
    void aLineLongerThanAnyRowStopsAtOnce();
    void whatTheRecorderWroteReadsBack();
    void isoTimes_data();
    void isoTimes();
    void aKnownDaysRowsReadInOnePassAsFieldByField();
};

void RecordReaderTest::recordings_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<TRows>("rows");
    // Complete lines, the header counted: three rows give 4.
    QTest::addColumn<qint64>("lines");
    // Bytes of a last line not ended when the input is; they are not an error.
    QTest::addColumn<qint64>("pendingBytes");

    // The pairs take in both ends of the range, 0 and 65535, and the middle, where 32768 counts
    // are 2.0480000 V.
    const TRows good = {Row(DecemberMs, 32768, 100), Row(DecemberMs + 200, 0, 65535),
                        Row(DecemberMs + 400, 1, 16)};
    QTest::newRow("good scans") << CsvHeader() + Lines(good, 3600) << good << qint64(4)
                                << qint64(0);

    // 4294967295 is the largest code 32 bits can hold. Good rows stand on both sides, so a failed
    // scan must not disturb the line after it.
    const TRows failed = {Row(DecemberMs, 32768, 100), Row(DecemberMs + 200, 0, 0, 7),
                          Row(DecemberMs + 400, 0, 0, 4294967295u), Row(DecemberMs + 600, 5, 6)};
    QTest::newRow("failed scans") << CsvHeader() + Lines(failed, 3600) << failed << qint64(5)
                                  << qint64(0);

    // Elapsed seconds of every length up to years, the counts of every length.
    QByteArray elapsed = CsvHeader();
    TRows lengths;
    std::int64_t elapsedNs = 0;
    std::uint16_t count = 0;
    // The count wraps by design of the cast: 0, 6, 66, 666, 6666, then 66666 - 65536 = 1130 and
    // 11306. Channel 1 holds what is missing to 65535, so its digits change as well.
    for (int i = 0; i < 14; ++i) {
        if (i > 0) // 0, 0.007, 0.077, ... up to 7,777,777,777.777 s: below 2^63 ns
            elapsedNs = elapsedNs * 10 + 7'000'000;
        lengths.push_back(Row(DecemberMs + 200 * i, count, std::uint16_t(65535 - count)));
        elapsed += Line(lengths.back(), 3600, elapsedNs);
        count = std::uint16_t(count * 10 + 6);
    }
    // Makes sure that the writer really produced the long seconds the row is about; this is the
    // line of i = 12.
    QVERIFY(elapsed.contains(",777777777.777,"));
    QTest::newRow("lengths") << elapsed << lengths << qint64(15) << qint64(0);

    QByteArray crlf = CsvHeader() + Lines(good, 3600);
    // Every line end is changed, the header's too, and the row count and line count must stay the
    // same.
    crlf.replace("\n", "\r\n");
    QTest::newRow("CRLF line ends") << crlf << good << qint64(4) << qint64(0);

    // 40 bytes reach one character into channel 0's volts: 29 of the time, 8 of the elapsed time
    // with its commas, then "9,0". Such a tail is left by a recording still being written, so it
    // is counted as pending and gives no row.
    const QByteArray cut = Line(Row(DecemberMs + 600, 9, 9), 3600).left(40);
    QTest::newRow("a cut last line")
        << CsvHeader() + Lines(good, 3600) + cut << good << qint64(4) << qint64(cut.size());
    // The CR takes the place of the line feed, so the last row has all its columns but no line
    // end. It is held back whole, which is why the pending bytes equal the size of a full line and
    // one row less is expected.
    QTest::newRow("a cut line end (CR alone)")
        << CsvHeader() + Lines(good, 3600).chopped(1) + "\r" << TRows(good.begin(), good.end() - 1)
        << qint64(3) << qint64(Line(good.back(), 3600).size());

    QTest::newRow("only the header") << CsvHeader() << TRows() << qint64(1) << qint64(0);
    // The header is complete in its words, so the end of the input may stand for its line end: it
    // counts as a line and nothing is pending.
    QTest::newRow("the header without its line end")
        << CsvHeader().chopped(1) << TRows() << qint64(1) << qint64(0);

    // The reader neither sorts nor refuses a row an hour older than the one before, so code that
    // needs rising times cannot count on the reader for it.
    const TRows back = {Row(DecemberMs, 1, 1), Row(DecemberMs - 3'600'000, 2, 2),
                        Row(DecemberMs + 200, 3, 3)};
    QTest::newRow("a time going back, kept in the file's order")
        << CsvHeader() + Lines(back, 3600) << back << qint64(4) << qint64(0);

    const TRows zones = {Row(DecemberMs, 1, 1), Row(DecemberMs + 200, 2, 2),
                         Row(DecemberMs + 400, 3, 3)};
    // The offsets are 0, -05:00 and +05:30 within one file. Each line's own offset must be used;
    // keeping the first one would move the later rows by hours.
    QTest::newRow("UTC, west and half-hour offsets")
        << CsvHeader() + Line(zones[0], 0) + Line(zones[1], -5 * 3600) + Line(zones[2], 19800)
        << zones << qint64(4) << qint64(0);

    // The local time jumps back by almost an hour while the UTC times go on by 200 ms, so the rows
    // read must still rise evenly.
    TRows autumn;
    const QByteArray autumnText = BerlinRowsAround(BerlinAutumnChangeMs, autumn);
    // Checks that the text has the jump itself: the last row before the change and the row at its
    // instant, each with its own offset.
    QVERIFY(autumnText.contains("T02:59:59.800+02:00") &&
            autumnText.contains("T02:00:00.000+01:00"));
    QTest::newRow("Berlin, summer time ends") << autumnText << autumn << qint64(12) << qint64(0);
    TRows spring;
    const QByteArray springText = BerlinRowsAround(BerlinSpringChangeMs, spring);
    QVERIFY(springText.contains("T01:59:59.800+01:00") &&
            springText.contains("T03:00:00.000+02:00"));
    QTest::newRow("Berlin, summer time begins") << springText << spring << qint64(12) << qint64(0);

    // 2026-12-31 23:59:59.800 UTC, at +01:00 already in the new year, at -05:00 still in the old.
    const std::int64_t newYearMs = 1798761599800;
    TRows midnight;
    QByteArray midnightText = CsvHeader();
    for (const int offset : {3600, -5 * 3600}) {
        // Four rows for each offset, from an hour before to half an hour after, so 8 rows and the
        // header. At +01:00 the local date changes between the first and the second; at -05:00 it
        // does not change at all.
        for (std::int64_t ms = newYearMs - 3600'000; ms < newYearMs + 3600'000; ms += 1800'000) {
            midnight.push_back(Row(ms, 1, 2));
            midnightText += Line(midnight.back(), offset);
        }
    }
    QTest::newRow("across midnight and the year")
        << midnightText << midnight << qint64(9) << qint64(0);

    // Leap days and the far ends of the years the time can hold.
    const TRows calendar = {Row(951782400000, 1, 1) /* 2000-02-29 */,
                            Row(-11644473600000, 2, 2) /* 1601-01-01 */,
                            Row(253402300799999, 3, 3) /* 9999-12-31 23:59:59.999 */};
    QTest::newRow("calendar") << CsvHeader() + Lines(calendar, 0) << calendar << qint64(4)
                              << qint64(0);
}

// Feeds each text whole; everyChunkSplitGivesTheSameRows() covers the ways a text can be cut.
void RecordReaderTest::recordings() {
    QFETCH(QByteArray, text);
    QFETCH(TRows, rows);
    QFETCH(qint64, lines);
    QFETCH(qint64, pendingBytes);
    TParsed parsed;
    Parse(text, 0, parsed);
    QCOMPARE(parsed.result, TRecordParser::Result::Rows);
    // The header must be known as seen even where no row follows it.
    QVERIFY(parsed.parser.HeaderSeen());
    QVERIFY(SameRows(parsed.rows, rows));
    QCOMPARE(parsed.parser.LinesRead(), lines);
    QCOMPARE(qint64(parsed.parser.PendingBytes()), pendingBytes);
}

void RecordReaderTest::notRecordings_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("expected"); // a part of the words
    // What the problem quotes from the file; left empty where the test does not check it.
    QTest::addColumn<QString>("found");
    // Rows of the lines before the faulty one are kept, so this is 1 where a good row comes first.
    QTest::addColumn<int>("rowsBefore");

    const QByteArray header = CsvHeader();
    const QByteArray good = Line(Row(DecemberMs, 32768, 100), 3600);
    QTest::newRow("an empty file") << QByteArray() << qint64(1) << "the header of a recording"
                                   << "an empty file" << 0;
    QTest::newRow("another CSV") << QByteArray("a,b,c\n1,2,3\n") << qint64(1)
                                 << "the header of a recording (time,elapsed_s,"
                                 << "a,b,c" << 0;
    QTest::newRow("a header with a column less")
        << QByteArray("time,elapsed_s,ch0_counts,ch0_volts,ch1_counts,ch1_volts\n") + good
        << qint64(1) << "ch1_volts,error)"
        << "time,elapsed_s,ch0_counts,ch0_volts,ch1_counts,ch1_volts" << 0;
    // The line reads like the header but for one character at its end, so comparing only as many
    // bytes as the header has would accept it.
    QTest::newRow("a header without its line end, and more") << header.chopped(1) + "x\n"
                                                             << qint64(1) << "the header"
                                                             << "" << 0;
    QTest::newRow("rows without a header") << good + good << qint64(1) << "the header"
                                           << "" << 0;
    // An empty line is refused in the middle of a recording, not skipped.
    QTest::newRow("an empty line")
        << header + good + "\n" + good << qint64(3) << "a row of 7 columns"
        << "an empty line" << 1;
    // The error column of a good row is empty, so the text put after it makes an eighth column.
    QTest::newRow("a column more") << header + good.chopped(1) + ",1\n"
                                   << qint64(2) << "a row of 7 columns"
                                   << "" << 0;
    // A good row, then one changed: the changed one is named, the good one read before.
    const QByteArray failed = Line(Row(DecemberMs, 0, 0, 7), 3600);
    // Adds a data row whose third line is `row` with one part replaced. The line is copied first,
    // so the same good or failed line serves every call.
    const auto changed = [&](const char *name, const QByteArray &row, const char *from,
                             const char *to, const char *expected, const char *found) {
        QByteArray text = row;
        // Without the part to replace, the line would stay good and the data row would test
        // nothing.
        QVERIFY2(text.contains(from), name);
        QTest::newRow(name) << header + good + text.replace(from, to) << qint64(3) << expected
                            << found << 1;
    };
    changed("a time without milliseconds", good, ".345+01:00", "+01:00",
            "column 1 (time) to hold a time such as 2026-12-16T09:01:02.345+01:00",
            "2026-12-16T09:01:02+01:00");
    // The offset must be written in figures even for UTC, which the writer gives as +00:00 rather
    // than Z.
    changed("a time in Z", good, "+01:00", "Z", "column 1 (time)", "2026-12-16T09:01:02.345Z");
    // Every figure is in its place, but there is no such day: the date is checked against the
    // calendar and not just for its form.
    changed("February 30th", good, "2026-12-16", "2026-02-30", "column 1 (time)", "");
    // The commas keep the replacement to the elapsed column, as the time has figures of the same
    // kind.
    changed("elapsed with two decimals", good, ",12.345,", ",12.34,",
            "column 2 (elapsed_s) to hold seconds with three decimals such as 12.345", "12.34");
    // 70000 has five digits, as 65535 has, so the value must be checked and not only the length.
    changed("a count too large", good, ",32768,", ",70000,",
            "column 3 (ch0_counts) to hold a count of 0 to 65535", "70000");
    changed("a count with a leading zero", good, ",100,", ",0100,", "column 5 (ch1_counts)",
            "0100");
    // The volts are held to the count beside them: 100 x 0.0000625 is 0.0062500, so 0.0062600 is
    // refused though its form is right.
    changed("volts that are not the count's", good, ",0.0062500,", ",0.0062600,",
            "column 6 (ch1_volts) to hold the volts of count 100 (0.0062500)", "0.0062600");
    // Several columns are wrong here, and the first of them is named.
    changed("counts and volts swapped", good, ",32768,2.0480000,100,0.0062500,",
            ",2.0480000,32768,0.0062500,100,", "column 3 (ch0_counts)", "2.0480000");
    // Seven decimals are required, not just the same value: 2.048000 and 2.04800000 are both
    // refused, though equal to 2.0480000.
    changed("volts with six decimals", good, ",2.0480000,", ",2.048000,", "column 4 (ch0_volts)",
            "2.048000");
    changed("volts with eight decimals", good, ",2.0480000,", ",2.04800000,",
            "column 4 (ch0_volts)", "2.04800000");
    // The code in column 7 decides how the columns before it are read: with a code they must be
    // empty, and the problem says so.
    changed("a failed scan with a count", failed, ",,,,,7", ",5,,,,7",
            "column 3 (ch0_counts) to hold nothing, as the scan failed (column 7)", "5");
    // In a row 0 means that the scan was good, so written as a code it would contradict the empty
    // counts.
    changed("error code 0", failed, ",,,,,7", ",,,,,0", "an error code of 1 to 4294967295", "0");
    // One past the largest code. A 32-bit number would wrap to 0, that is, to a good scan.
    changed("error code beyond 32 bits", failed, ",,,,,7", ",,,,,4294967296", "column 7 (error)",
            "4294967296");
    // The code makes it a failed scan, so the count is what is found at fault, not the code.
    changed("counts and an error code", good, "0.0062500,\n", "0.0062500,7\n",
            "column 3 (ch0_counts)", "32768");
    // The faulty line is complete, with its line end, so it is an error and not pending bytes of a
    // cut line.
    QTest::newRow("a bad line after a cut one: no rows pending")
        << header + good + "garbage\n"
        << qint64(3) << "a row of 7 columns"
        << "garbage" << 1;
}

void RecordReaderTest::notRecordings() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, line);
    QFETCH(QString, expected);
    QFETCH(QString, found);
    QFETCH(int, rowsBefore);
    TParsed parsed;
    Parse(text, 0, parsed);
    QCOMPARE(parsed.result, TRecordParser::Result::NotARecording);
    const TRecordProblem &problem = parsed.parser.Problem();
    QCOMPARE(problem.line, line);
    // Only a part is looked for, so the words around it may change without breaking the test.
    QVERIFY2(problem.expected.contains(expected), qPrintable(problem.expected));
    if (!found.isEmpty())
        QCOMPARE(problem.found, found);
    QCOMPARE(int(parsed.rows.size()), rowsBefore);
    // Stopped for good: more rows change nothing.
    const QByteArray more = Line(Row(DecemberMs, 1, 1), 3600);
    // A good line is fed to the stopped parser. It must give the same answer, add no row and keep
    // the first problem, so that a caller may ask for it later.
    QCOMPARE(parsed.parser.Feed(more.constData(), std::size_t(more.size()), parsed.rows),
             TRecordParser::Result::NotARecording);
    QCOMPARE(int(parsed.rows.size()), rowsBefore);
    QCOMPARE(parsed.parser.Problem().line, line);
}

void RecordReaderTest::everyChunkSplitGivesTheSameRows() {
    const TRows rows = {Row(DecemberMs, 32768, 100), Row(DecemberMs + 200, 0, 0, 7),
                        Row(DecemberMs + 400, 65535, 0)};
    QByteArray text = CsvHeader() + Line(rows[0], 3600) + Line(rows[1], 3600);
    text += Line(rows[2], 3600).replace("\n", "\r\n");
    text += Line(Row(DecemberMs + 600, 1, 2), 3600).left(33); // cut
    const auto size = std::size_t(text.size());
    // Splits at 0 and at the full size hand over an empty chunk, which must be accepted without
    // effect. Other splits fall inside the header, a number, and between the CR and the line feed
    // of the third row.
    for (std::size_t split = 0; split <= size; ++split) {
        TParsed parsed;
        for (const auto &[from, to] : {std::pair(std::size_t(0), split), std::pair(split, size)})
            QCOMPARE(parsed.parser.Feed(text.constData() + from, to - from, parsed.rows),
                     TRecordParser::Result::Rows);
        QVERIFY2(SameRows(parsed.rows, rows), qPrintable(QString::number(split)));
        QCOMPARE(parsed.parser.PendingBytes(), std::size_t(33));
        // The header and three rows; the cut line is not counted before its end has come.
        QCOMPARE(parsed.parser.LinesRead(), qint64(4));
    }
    // In single bytes no line ever arrives whole, so each one has to be put together from what was
    // kept.
    TParsed byteByByte;
    Parse(text, 1, byteByByte);
    QVERIFY(SameRows(byteByByte.rows, rows));
}

void RecordReaderTest::aLineLongerThanAnyRowStopsAtOnce() {
    const QByteArray noise(100'000, 'x'); // a file without line ends is not kept whole
    for (const QByteArray &before : {QByteArray(), CsvHeader()}) {
        TParsed parsed;
        Parse(before + noise, 4096, parsed);
        QCOMPARE(parsed.result, TRecordParser::Result::NotARecording);
        QCOMPARE(parsed.parser.Problem().line, before.isEmpty() ? 1 : 2);
        // Nothing of the long line stays held, so memory does not grow with a file that has no
        // line ends.
        QCOMPARE(parsed.parser.PendingBytes(), std::size_t(0));
        QCOMPARE(parsed.parser.Problem().found.size(), 61); // shortened
    }
}

void RecordReaderTest::whatTheRecorderWroteReadsBack() {
    // The file as both writers make it (the window's Record to File and adcview-log share the
    // recorder): the local zone's times, elapsed seconds from the start, failed scans.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    // The start of 1,000,000 ns is also the first reading's monotonic time, so the elapsed time
    // begins at 0 and goes up by 0.2 s a row.
    TRecorder recorder;
    QString reason;
    QCOMPARE(recorder.Start(path, 1'000'000, &reason), TRecorder::StartResult::Started);
    TRows written;
    for (int i = 0; i < 50; ++i) {
        TReading reading;
        reading.wallMs = DecemberMs + 200 * i;
        reading.monotonicNs = 1'000'000 + 200'000'000LL * i;
        // Every seventh scan fails, from i = 3 to i = 45, with i as its code, so a code is never 0
        // and no two are the same.
        reading.error = i % 7 == 3 ? std::uint32_t(i) : 0;
        if (reading.error == 0)
            reading.counts = {std::uint16_t(i * 1311), std::uint16_t(65535 - i)};
        QVERIFY(recorder.Take(reading, &reason));
        written.push_back(Row(reading.wallMs, reading.counts[0], reading.counts[1], reading.error));
    }
    // The file is read only after Finish, when the recorder has written all it holds.
    QVERIFY(recorder.Finish(&reason));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    TParsed parsed;
    Parse(file.readAll(), 0, parsed);
    QCOMPARE(parsed.result, TRecordParser::Result::Rows);
    // Only UTC times are compared, so the result does not depend on the zone of the machine that
    // runs the test.
    QVERIFY(SameRows(parsed.rows, written));
}

void RecordReaderTest::isoTimes_data() {
    QTest::addColumn<qint64>("utcMs");
    QTest::addColumn<int>("offsetSeconds");
    // Offsets with half hours are among them, +05:30 and -09:30, and the far ones move the local
    // date to the day before or after the UTC date.
    for (const int offset : {0, 3600, 7200, -5 * 3600, 19800, -34200, 14 * 3600, -12 * 3600}) {
        for (const qint64 ms :
             {qint64(0), qint64(DecemberMs), qint64(951868799999) /* 2000-02-29 end */,
              qint64(4107542399999) /* 2100-02-28 end */, qint64(-1)})
            QTest::addRow("%lld at %d", ms, offset) << ms << offset;
    }
}

void RecordReaderTest::isoTimes() {
    // Against the writer's own text of every offset, across days, leap days and the epoch.
    QFETCH(qint64, utcMs);
    QFETCH(int, offsetSeconds);
    const QByteArray text = IsoTime(utcMs, offsetSeconds).toLatin1();
    std::int64_t parsed = 0;
    // The text is given by its two ends, and the parsed time is the writer's own input again, so
    // no second calculation of dates is needed here.
    QVERIFY2(ParseIsoTime(text.constData(), text.constData() + text.size(), parsed), text);
    QCOMPARE(qint64(parsed), utcMs);
}

namespace {
// One line (without its line end) read both ways: in one pass, the day known from `day`, and
// field by field from a day unknown. What the one pass reads, the other reads the same; a good
// row of the same day that the other reads, the one pass reads too.
void ReadBothWays(const QByteArray &text, const TRecordDay &day) {
    // GoodRowFieldsOfDay is given no end of the text, so it may look at bytes past it. The zeros
    // keep those reads inside the array and cannot be taken for a part of a row.
    const QByteArray padded = text + QByteArray(128, '\0'); // as the parser's look ahead
    TRecordRow onePass;
    const char *onePassEnd = GoodRowFieldsOfDay(padded.constData(), day, onePass);
    TRecordDay unknownDay;
    TRecordRow fieldByField;
    // A null end means that the one pass refused the line. Otherwise the row ends at that pointer,
    // which may be before the end of a changed line.
    if (onePassEnd) {
        const auto used = onePassEnd - padded.constData();
        // The row must end within the text itself, not in the zeros put after it.
        QVERIFY2(used <= text.size(), text.constData());
        QVERIFY2(
            ParseRecordRow(text.constData(), text.constData() + used, fieldByField, unknownDay),
            text.constData());
        QVERIFY2(SameRows({onePass}, {fieldByField}), text.constData());
        return;
    }
    // The one pass refused the line. That is right if the other refuses it too, if the row is of
    // another day, or if it is a failed scan; the check below leaves no other case.
    const bool read =
        ParseRecordRow(text.constData(), text.constData() + text.size(), fieldByField, unknownDay);
    // The day's text is compared only when the line was read, as it is filled in by that reading.
    const bool sameDay = read && std::memcmp(unknownDay.text, day.text, sizeof day.text) == 0;
    QVERIFY2(!(sameDay && fieldByField.error == 0), text.constData());
}
} // namespace

void RecordReaderTest::aKnownDaysRowsReadInOnePassAsFieldByField() {
    QList<QByteArray> lines;
    // Both sides of each change in the number of digits, and both ends of the range; channel 1
    // gets the rest to 65535.
    const std::uint16_t counts[] = {0, 1, 9, 10, 99, 100, 6553, 9999, 10000, 32768, 65535};
    // The last value is just below 2^63 ns, the most the elapsed time's type can hold.
    const std::int64_t elapsedNs[] = {0, 1'000'000, 12'345'000'000, 9'223'372'036'854'775'000};
    // DecemberMs is 08:01:02.345 UTC. Taking off 8 hours, 62 seconds and 345 ms gives midnight
    // UTC, and one hour more gives midnight at +01:00.
    const std::int64_t localMidnightMs = DecemberMs - (8 * 3600 + 62) * 1000 - 345 - 3600'000;
    for (const std::uint16_t count : counts) {
        for (const std::int64_t ns : elapsedNs)
            lines += Line(Row(DecemberMs, count, std::uint16_t(65535 - count)), 3600, ns);
    }
    // Midnight, the last ms of the day, and 20:50:50 (a byte from 24:.., ..:60:.., ..:..:60).
    for (const std::int64_t ms :
         {localMidnightMs, localMidnightMs + 86'399'999, localMidnightMs + 75'050'000})
        lines += Line(Row(ms, 4096, 8), 3600);
    // The elapsed time's most digits before its point, and one more.
    lines += Line(Row(DecemberMs, 1, 2), 3600).replace("12.345", QByteArray(24, '7') + ".345");
    // With one digit more the one pass may no longer take the line, or may; either way it has to
    // agree with the other reading, as far as ReadBothWays asks.
    lines += Line(Row(DecemberMs, 1, 2), 3600).replace("12.345", QByteArray(25, '7') + ".345");
    lines += Line(Row(DecemberMs, 0, 0, 7), 3600); // a failed scan: field by field

    // The figures and signs a row is made of, which can turn one good row into another, and a few
    // that fit nowhere.
    const QByteArray others = "0123456789,.:-+T x\r";
    for (const QByteArray &line : lines) {
        const QByteArray row = line.chopped(1);
        TRecordDay day;
        TRecordRow first;
        // The unchanged line sets the day, as an earlier row of the file would. A failed scan's
        // line must make it known too.
        ParseRecordRow(row.constData(), row.constData() + row.size(), first, day);
        QVERIFY(day.known);
        ReadBothWays(row, day);
        // Each byte in turn is replaced by every one of the other characters, taken out, and
        // doubled. The last two move all that follows by one place, which a reading by fixed
        // positions must notice.
        for (qsizetype at = 0; at < row.size(); ++at) {
            for (const char other : others) {
                QByteArray changed = row;
                changed[at] = other;
                ReadBothWays(changed, day);
            }
            ReadBothWays(QByteArray(row).remove(at, 1), day);
            ReadBothWays(QByteArray(row).insert(at, row[at]), day);
        }
        // A failed check in ReadBothWays leaves only that function, so without this the loop would
        // go on through all the other lines.
        if (QTest::currentTestFailed())
            return;
    }
    // A good row of the day is read in one pass, not only left to the other reading.
    TRecordDay day;
    TRecordRow row;
    const QByteArray text = Line(Row(DecemberMs, 32768, 1), 3600).chopped(1);
    QVERIFY(ParseRecordRow(text.constData(), text.constData() + text.size(), row, day));
    const QByteArray padded = text + QByteArray(128, '\0');
    // The pointer returned must stand right after the row's last byte, so the whole row was used
    // and none of the zeros.
    QCOMPARE(GoodRowFieldsOfDay(padded.constData(), day, row), padded.constData() + text.size());
    QCOMPARE(row.counts[0], std::uint16_t(32768));
}

QTEST_GUILESS_MAIN(RecordReaderTest)
#include "test_record_reader.moc"
