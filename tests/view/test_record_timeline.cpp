// The time line of several recordings: the merge of files in any order against a brute-force
// reference, stability, zones, gaps and error rows, rows appended while following; and the
// export of a span, byte for byte.

#include "RecordExport.h"
#include "RecordTimeline.h"
#include "core/CsvRow.h"
#include "core/RecordReader.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <numeric>

namespace {
constexpr std::int64_t DecemberMs = 1797408062345; // 2026-12-16 08:01:02.345 UTC

TRecordRow Row(std::int64_t utcMs, std::uint16_t ch0, std::uint16_t ch1 = 0,
               std::uint32_t error = 0) {
    TRecordRow row;
    row.utcMs = utcMs;
    row.counts = {ch0, ch1};
    row.error = error;
    return row;
}

std::vector<TRecordRow> Ticks(std::int64_t fromMs, int count, std::uint16_t firstCount) {
    std::vector<TRecordRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(Row(fromMs + 200 * i, static_cast<std::uint16_t>(firstCount + i)));
    return rows;
}

// The rows' first counts, which the cases use as names.
std::vector<int> Names(const std::vector<TRecordRow> &rows) {
    std::vector<int> names;
    for (const TRecordRow &row : rows)
        names.push_back(row.counts[0]);
    return names;
}

QByteArray Line(const TRecordRow &row, int offsetSeconds) {
    TReading reading;
    reading.counts = row.counts;
    reading.error = row.error;
    return CsvRow(IsoTime(row.utcMs, offsetSeconds), 1'000'000 * (row.utcMs - DecemberMs + 5000),
                  reading);
}

std::vector<TRecordRow> Read(const QByteArray &text) {
    TRecordParser parser;
    std::vector<TRecordRow> rows;
    if (parser.Feed(text.constData(), std::size_t(text.size()), rows) !=
            TRecordParser::Result::Rows ||
        parser.Finish() != TRecordParser::Result::Rows)
        qWarning("not a recording: %s", qPrintable(parser.Problem().expected));
    return rows;
}

bool WriteFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}
} // namespace

class RecordTimelineTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void filesInAnyOrderMakeOneLine();
    void againstABruteForceMerge();
    void filesOfMillionsOfRowsKeepEveryRow();
    void zonesAndSummerTimeNeverFoldTheLineBack();
    void findsRowsByTime();
    void gapsAndErrorRowsBreakLines();
    void theGapFollowsTheUsualSpacing();
    void appendWhileFollowing();
    void exportsASpanByteForByte();
    void exportsNothingFromAFileThatIsNotARecording();
};

void RecordTimelineTest::filesInAnyOrderMakeOneLine() {
    const std::vector<std::vector<TRecordRow>> files = {Ticks(DecemberMs, 5, 100),
                                                        Ticks(DecemberMs + 1000, 5, 200),
                                                        Ticks(DecemberMs + 2000, 5, 300)};
    std::vector<int> order = {0, 1, 2};
    const std::vector<int> expected = {100, 101, 102, 103, 104, 200, 201, 202,
                                       203, 204, 300, 301, 302, 303, 304};
    do {
        std::vector<std::vector<TRecordRow>> given;
        for (const int index : order)
            given.push_back(files[std::size_t(index)]);
        TRecordTimeline timeline;
        timeline.Assign(given);
        QCOMPARE(Names(timeline.Rows()), expected);
    } while (std::next_permutation(order.begin(), order.end()));

    // Overlapping files: equal times keep the order of the file with the earlier rows, then the
    // order within each file, whichever file is given first.
    const std::vector<TRecordRow> a = {Row(0, 1), Row(200, 2), Row(200, 3), Row(400, 4)};
    const std::vector<TRecordRow> b = {Row(200, 11), Row(300, 12), Row(100, 13)}; // goes back
    for (const bool aFirst : {true, false}) {
        TRecordTimeline timeline;
        timeline.Assign(aFirst ? std::vector{a, b} : std::vector{b, a});
        QCOMPARE(Names(timeline.Rows()), (std::vector<int>{1, 13, 2, 3, 11, 12, 4}));
    }
    TRecordTimeline empty;
    empty.Assign({{}, {}});
    QCOMPARE(empty.Size(), std::size_t(0));
    QCOMPARE(empty.Joined(0), false);
}

void RecordTimelineTest::filesOfMillionsOfRowsKeepEveryRow() {
    // Files copied after the first a stretch at a time, each stretch's memory given back as it
    // is done with: every row of every stretch is there, in order, whatever order they came in.
    constexpr std::size_t PerFile = 700'001;
    std::vector<std::vector<TRecordRow>> files(3);
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (std::size_t i = 0; i < PerFile; ++i) {
            const std::size_t row = f * PerFile + i;
            files[f].push_back(Row(DecemberMs + 200 * std::int64_t(row), std::uint16_t(row),
                                   std::uint16_t(row >> 16)));
        }
    }
    TRecordTimeline timeline;
    timeline.Assign({files[2], files[0], files[1]});
    QCOMPARE(timeline.Size(), 3 * PerFile);
    for (std::size_t row = 0; row < timeline.Size(); ++row) {
        const TRecordRow &got = timeline.Rows()[row];
        if (got.utcMs != DecemberMs + 200 * std::int64_t(row) ||
            got.counts[0] != std::uint16_t(row) || got.counts[1] != std::uint16_t(row >> 16))
            QFAIL(qPrintable(QStringLiteral("row %1 is not where it was").arg(row)));
    }
}

void RecordTimelineTest::againstABruteForceMerge() {
    // Random files, some in order, some not, with many equal times: the line is the stable sort
    // of the files taken by their earliest row (then as given).
    QRandomGenerator random(20261216);
    for (int round = 0; round < 200; ++round) {
        const int fileCount = random.bounded(1, 6);
        std::vector<std::vector<TRecordRow>> files(static_cast<std::size_t>(fileCount));
        std::uint16_t name = 0;
        for (auto &file : files) {
            const int size = random.bounded(0, 40);
            std::int64_t ms = random.bounded(0, 100) * 100;
            const bool inOrder = random.bounded(2) == 0;
            for (int i = 0; i < size; ++i) {
                ms = inOrder ? ms + 100 * random.bounded(0, 3) : random.bounded(0, 50) * 100;
                file.push_back(Row(ms, name++));
            }
        }
        std::vector<std::size_t> order(files.size());
        std::iota(order.begin(), order.end(), std::size_t(0));
        const auto earliest = [&](std::size_t i) {
            std::int64_t ms = 0;
            for (std::size_t r = 0; r < files[i].size(); ++r)
                ms = r == 0 ? files[i][r].utcMs : std::min(ms, files[i][r].utcMs);
            return ms;
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t x, std::size_t y) { return earliest(x) < earliest(y); });
        std::vector<TRecordRow> reference;
        for (const std::size_t i : order)
            reference.insert(reference.end(), files[i].begin(), files[i].end());
        std::stable_sort(
            reference.begin(), reference.end(),
            [](const TRecordRow &x, const TRecordRow &y) { return x.utcMs < y.utcMs; });
        TRecordTimeline timeline;
        timeline.Assign(files);
        QCOMPARE(Names(timeline.Rows()), Names(reference));
    }
}

void RecordTimelineTest::zonesAndSummerTimeNeverFoldTheLineBack() {
    // One file in Berlin across the end of summer time (local 02:00 to 03:00 comes twice), the
    // next written after a move to New York: its local times are earlier than the first file's.
    const std::int64_t autumnChange = 1792890000000; // 2026-10-25 01:00 UTC
    QByteArray berlin = CsvHeader();
    for (std::int64_t ms = autumnChange - 3000; ms < autumnChange + 3000; ms += 200)
        berlin += Line(Row(ms, 1), ms < autumnChange ? 7200 : 3600);
    QByteArray newYork = CsvHeader();
    for (std::int64_t ms = autumnChange + 3600'000; ms < autumnChange + 3606'000; ms += 200)
        newYork += Line(Row(ms, 2), -4 * 3600);
    TRecordTimeline timeline;
    timeline.Assign({Read(newYork), Read(berlin)});
    QCOMPARE(timeline.Size(), std::size_t(60));
    for (std::size_t i = 1; i < timeline.Size(); ++i)
        QVERIFY(timeline.Rows()[i].utcMs > timeline.Rows()[i - 1].utcMs);
    QCOMPARE(timeline.Rows().front().utcMs, autumnChange - 3000);
    QCOMPARE(timeline.Rows()[29].counts[0], 1);
    QCOMPARE(timeline.Rows()[30].counts[0], 2);
    QVERIFY(timeline.Joined(29));
    QVERIFY(!timeline.Joined(30)); // an hour between the files
}

void RecordTimelineTest::findsRowsByTime() {
    TRecordTimeline timeline;
    timeline.Assign({{Row(100, 1), Row(200, 2), Row(200, 3), Row(300, 4)}});
    QCOMPARE(timeline.FirstFrom(0), std::size_t(0));
    QCOMPARE(timeline.FirstFrom(200), std::size_t(1));
    QCOMPARE(timeline.FirstAfter(200), std::size_t(3));
    QCOMPARE(timeline.FirstFrom(201), std::size_t(3));
    QCOMPARE(timeline.FirstFrom(301), std::size_t(4));
    QCOMPARE(timeline.FirstAfter(300), std::size_t(4));
}

void RecordTimelineTest::gapsAndErrorRowsBreakLines() {
    // Ticks at 200 ms with jitter, one late by a tick, an error row, and the logger stopped for
    // 5 s.
    std::vector<TRecordRow> rows = {Row(0, 0),    Row(203, 1),        Row(398, 2),
                                    Row(800, 3),  Row(1000, 4, 0, 7), Row(1200, 5),
                                    Row(1400, 6), Row(6400, 7),       Row(6600, 8)};
    TRecordTimeline timeline;
    timeline.Assign({rows});
    QCOMPARE(timeline.GapMs(), 3 * 200);
    const std::vector<bool> joined = {false, true, true, true, false, false, true, false, true};
    for (std::size_t i = 0; i < rows.size(); ++i)
        QVERIFY2(timeline.Joined(i) == joined[i], qPrintable(QString::number(i)));
    QCOMPARE(timeline.Joined(rows.size()), false);
}

void RecordTimelineTest::theGapFollowsTheUsualSpacing() {
    // A day of 1 s rows with a long stop every hour: the stops do not move the gap.
    std::vector<TRecordRow> rows;
    std::int64_t ms = DecemberMs;
    for (int i = 0; i < 86400; ++i) {
        ms += i % 3600 == 0 ? 600'000 : 1000;
        rows.push_back(Row(ms, 1));
    }
    TRecordTimeline timeline;
    timeline.Assign({rows});
    QCOMPARE(timeline.GapMs(), 3000);
    TRecordTimeline single;
    single.Assign({{Row(0, 1)}});
    QCOMPARE(single.Joined(1), false);
    single.Append({Row(50, 2), Row(100, 3)}); // the spacing learnt as rows come
    QCOMPARE(single.GapMs(), 150);
    QVERIFY(single.Joined(1));
}

void RecordTimelineTest::appendWhileFollowing() {
    TRecordTimeline timeline;
    timeline.Assign({Ticks(1000, 3, 1)});
    timeline.Append(Ticks(1600, 2, 4));
    QVERIFY(timeline.LastAppendAtEnd());
    QCOMPARE(Names(timeline.Rows()), (std::vector<int>{1, 2, 3, 4, 5}));
    timeline.Append({Row(1800, 6)}); // the same time as the last row: still after it
    QVERIFY(timeline.LastAppendAtEnd());
    timeline.Append({Row(1100, 7), Row(2000, 8)}); // another file's row in between
    QVERIFY(!timeline.LastAppendAtEnd());
    QCOMPARE(Names(timeline.Rows()), (std::vector<int>{1, 7, 2, 3, 4, 5, 6, 8}));
    timeline.Append({Row(2300, 10), Row(2200, 9)}); // after all, but going back among themselves
    QVERIFY(!timeline.LastAppendAtEnd());
    QCOMPARE(Names(timeline.Rows()), (std::vector<int>{1, 7, 2, 3, 4, 5, 6, 8, 9, 10}));
    timeline.Append({});
    QVERIFY(timeline.LastAppendAtEnd());
}

void RecordTimelineTest::exportsASpanByteForByte() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Two files given in reverse order, the second overlapping the first; a CRLF file; failed
    // scans; a cut last line.
    std::vector<QByteArray> firstLines, secondLines;
    for (int i = 0; i < 10; ++i)
        firstLines.push_back(
            Line(Row(DecemberMs + 200 * i, std::uint16_t(i), 0, i == 4 ? 9 : 0), 3600));
    for (int i = 0; i < 4; ++i)
        secondLines.push_back(
            Line(Row(DecemberMs + 1500 + 200 * i, std::uint16_t(100 + i)), -5 * 3600));
    QByteArray first = CsvHeader(), second = CsvHeader();
    for (const QByteArray &line : firstLines)
        first += line;
    first += firstLines[0].left(20);
    for (const QByteArray &line : secondLines)
        second += line;
    second.replace("\n", "\r\n");
    const QString firstPath = dir.filePath(QStringLiteral("a.csv"));
    const QString secondPath = dir.filePath(QStringLiteral("b.csv"));
    QVERIFY(WriteFile(firstPath, first) && WriteFile(secondPath, second));

    // [DecemberMs + 800, DecemberMs + 1900): the first file's rows 4..9 and the second's 0..1,
    // interleaved in time.
    const QByteArray expected = CsvHeader() + firstLines[4] + firstLines[5] + firstLines[6] +
                                firstLines[7] + secondLines[0] + firstLines[8] + secondLines[1] +
                                firstLines[9];
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    QString reason;
    QVERIFY2(ExportRows({secondPath, firstPath}, DecemberMs + 800, DecemberMs + 1900, out, &reason),
             qPrintable(reason));
    QCOMPARE(ReadFile(out), expected);
    // An empty span: a recording of its header alone.
    QVERIFY(ExportRows({firstPath}, DecemberMs + 5000, DecemberMs + 9000, out, &reason));
    QCOMPARE(ReadFile(out), CsvHeader());
}

void RecordTimelineTest::exportsNothingFromAFileThatIsNotARecording() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.csv"));
    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    QVERIFY(WriteFile(good, CsvHeader() + Line(Row(DecemberMs, 1), 3600)));
    QVERIFY(WriteFile(bad, CsvHeader() + Line(Row(DecemberMs, 1), 3600) + "1,2,3\n"));
    const QString out = dir.filePath(QStringLiteral("out.csv"));
    QString reason;
    QVERIFY(!ExportRows({good, bad}, 0, DecemberMs * 2, out, &reason));
    QVERIFY2(reason.startsWith(QStringLiteral("bad.csv, line 3: expected a row of 7 columns")),
             qPrintable(reason));
    QVERIFY(!QFile::exists(out));
    QVERIFY(!ExportRows({good, dir.filePath(QStringLiteral("missing.csv"))}, 0, DecemberMs * 2, out,
                        &reason));
    QVERIFY(!QFile::exists(out));
    QVERIFY(!ExportRows({good}, 0, DecemberMs * 2, dir.filePath(QStringLiteral("no/such/out.csv")),
                        &reason));
    QVERIFY(!reason.isEmpty());
}

QTEST_GUILESS_MAIN(RecordTimelineTest)
#include "test_record_timeline.moc"
