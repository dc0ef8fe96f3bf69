// How a recording opens its file besides the window's "replace": a new file only, an existing
// recording continued after its last row, standard output; and a scan turned into a reading.
// Free of windows.

#include "FileContents.h"
#include "core/Acquisition.h"
#include "core/CsvRow.h"
#include "core/Recorder.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Sets only channel 0's count and a fixed time of one second; the other fields keep their
// defaults.
TReading Good(std::uint16_t ch0) {
    TReading reading;
    reading.counts[0] = ch0;
    reading.monotonicNs = 1'000'000'000;
    return reading;
}
} // namespace

// Each test that writes a file makes a temporary folder of its own, so none depends on what
// another left.
class RecordOpeningTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void continuingAppendsAfterTheLastRow() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bench.csv"));
        QString reason;
        TRecorder first;
        QCOMPARE(first.Start(path, TRecorder::Opening::New, 0, &reason),
                 TRecorder::StartResult::Started);
        QVERIFY(first.Take(Good(1), &reason));
        QVERIFY(first.Finish(&reason));
        const QByteArray before = Contents(path);

        // A new recorder knows nothing of the first one's rows, so it has to find from the file
        // alone that the header is there.
        TRecorder second;
        QCOMPARE(second.Start(path, TRecorder::Opening::Continue, 0, &reason),
                 TRecorder::StartResult::Started);
        QVERIFY(second.Take(Good(2), &reason));
        QVERIFY(second.Finish(&reason));
        const QByteArray after = Contents(path);
        QVERIFY(after.startsWith(before));
        QCOMPARE(after.count(CsvHeader()), 1); // the header once, not again
        // Header, first row, second row: one line break each, so neither row was joined to another
        // line.
        QCOMPARE(after.count('\n'), 3);
        // Counts the row this recorder took, not the one already in the file.
        QCOMPARE(second.RowsKept(), 1);
    }

    void continuingAMissingOrEmptyFileStartsItWithTheHeader() {
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("new.csv"));
        const QString empty = folder.filePath(QStringLiteral("empty.csv"));
        Write(empty, QByteArray());
        for (const QString &path : {missing, empty}) {
            QString reason;
            TRecorder recorder;
            QCOMPARE(recorder.Start(path, TRecorder::Opening::Continue, 0, &reason),
                     TRecorder::StartResult::Started);
            // No reading is taken, so the header must not wait for a first row.
            QVERIFY(recorder.Finish(&reason));
            QCOMPARE(Contents(path), CsvHeader());
        }
    }

    void whatIsNotContinuedOrCreatedIsLeftAsItWas_data() {
        QTest::addColumn<int>("opening");
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<QString>("reason");
        // There is no line break at the end, so a row appended here would run on in the same line.
        const auto row = CsvHeader() + "2026-12-16T09:01:02.345+01:00,0.000,1,0.0000625,2";
        QTest::newRow("new, but it exists")
            << int(TRecorder::Opening::New) << CsvHeader() << QString();
        QTest::newRow("another kind of file")
            << int(TRecorder::Opening::Continue) << QByteArray("a,b\n1,2\n")
            << QStringLiteral("its first line is not the header");
        QTest::newRow("a header cut short")
            << int(TRecorder::Opening::Continue) << CsvHeader().left(10)
            << QStringLiteral("its first line is not the header");
        QTest::newRow("a last row cut short") << int(TRecorder::Opening::Continue) << row
                                              << QStringLiteral("its last row is not whole");
    }
    void whatIsNotContinuedOrCreatedIsLeftAsItWas() {
        QFETCH(int, opening);
        QFETCH(QByteArray, existing);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bench.csv"));
        Write(path, existing);
        QString said;
        TRecorder recorder;
        QCOMPARE(recorder.Start(path, TRecorder::Opening(opening), 0, &said),
                 TRecorder::StartResult::CannotOpen);
        // The case of a new file names no expected reason, which any text passes; the next check
        // still demands that something is said.
        QVERIFY(said.startsWith(reason));
        QVERIFY(!said.isEmpty());
        QVERIFY(!recorder.IsRecording());
        // The whole content is compared, since a refused Start must neither truncate the file nor
        // add a header to it.
        QCOMPARE(Contents(path), existing);
    }

    void aScanBecomesAReading() {
        std::array<std::uint16_t, ScanMaxCounts> counts{};
        // Each position gets a value of its own, so a count taken from the wrong place would show:
        // channel 0 must get 100 and channel 1 must get 101.
        for (std::size_t i = 0; i < counts.size(); ++i)
            counts[i] = static_cast<std::uint16_t>(100 + i);
        const TReading good = ReadingFromScan(0, counts);
        QCOMPARE(good.error, 0u);
        QCOMPARE(good.counts[0], std::uint16_t(100));
        QCOMPARE(good.counts[1], std::uint16_t(101));
        // A failed scan's counts are never read: whatever the library left there is not shown.
        const TReading failed = ReadingFromScan(7, counts);
        // The array is the same as for the good scan, so zeros here show that its 100 and 101 were
        // not copied, while the error code is kept.
        QCOMPARE(failed.error, 7u);
        QCOMPARE(failed.counts[0], std::uint16_t(0));
        QCOMPARE(failed.counts[1], std::uint16_t(0));
    }
};

QTEST_APPLESS_MAIN(RecordOpeningTest)
#include "test_record_opening.moc"
