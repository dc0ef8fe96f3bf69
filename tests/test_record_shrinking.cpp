// A recording's file shortened by another program while it is written (logrotate's
// copytruncate, "> file", truncate): the rows go on at the file's end as it is now, with no run of
// NUL bytes in front of them; an emptied file starts again with the header; a row that fails
// afterwards is taken back to where the file was cut, never further. Free of windows; the file is
// shortened through a handle of its own, as another program would.

#include "FileContents.h"
#include "core/CsvRow.h"
#include "core/Recorder.h"

#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {
// Reading n: a count of its own on channel 0, a second apart.
TReading Numbered(int n) {
    TReading reading;
    reading.counts[0] = static_cast<std::uint16_t>(n);
    reading.counts[1] = static_cast<std::uint16_t>(1000 + n);
    reading.wallMs = 1'797'000'000'000 + n * 1000;
    reading.monotonicNs = std::int64_t(n) * 1'000'000'000;
    return reading;
}

// The line the recording writes for reading n.
QByteArray RowOf(int n) {
    const TReading reading = Numbered(n);
    return CsvRow(LocalIsoTime(reading.wallMs), reading.monotonicNs, reading);
}

QByteArray RowsOf(int first, int last) {
    QByteArray rows;
    for (int n = first; n <= last; ++n)
        rows += RowOf(n);
    return rows;
}

// Where another program cuts the file: at its start, or after the first row of the recording.
enum class Cut { Emptied, AfterFirstRow };

// What stays of a file that held start, then rows 1 to 3.
QByteArray LeftByCut(Cut cut, const QByteArray &start) {
    return cut == Cut::Emptied ? QByteArray() : start + RowOf(1);
}
} // namespace

class RecordShrinkingTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Each way a recording opens its file, the file cut after three rows, two rows more.
    void rowsGoOnAtTheEndAsItIsNow_data() {
        QTest::addColumn<int>("opening");
        QTest::addColumn<int>("cut");
        const std::pair<const char *, TRecorder::Opening> openings[] = {
            {"replace", TRecorder::Opening::Replace},
            {"new", TRecorder::Opening::New},
            {"continue", TRecorder::Opening::Continue}};
        for (const auto &[name, opening] : openings) {
            QTest::addRow("%s, emptied", name) << int(opening) << int(Cut::Emptied);
            QTest::addRow("%s, cut after a row", name) << int(opening) << int(Cut::AfterFirstRow);
        }
    }
    void rowsGoOnAtTheEndAsItIsNow() {
        QFETCH(int, opening);
        QFETCH(int, cut);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bench.csv"));
        // Continued: a recording of its own before this one's rows.
        QByteArray start = CsvHeader();
        if (TRecorder::Opening(opening) == TRecorder::Opening::Continue) {
            start += RowOf(0);
            Write(path, start);
        }
        QString reason;
        TRecorder recorder;
        QCOMPARE(recorder.Start(path, TRecorder::Opening(opening), 0, &reason),
                 TRecorder::StartResult::Started);
        for (int n = 1; n <= 3; ++n)
            QVERIFY2(recorder.Take(Numbered(n), &reason), qPrintable(reason));
        QCOMPARE(Contents(path), start + RowsOf(1, 3));

        const QByteArray left = LeftByCut(Cut(cut), start);
        QVERIFY(QFile::resize(path, left.size()));
        for (int n = 4; n <= 5; ++n)
            QVERIFY2(recorder.Take(Numbered(n), &reason), qPrintable(reason));
        QCOMPARE(Contents(path), (left.isEmpty() ? CsvHeader() : left) + RowsOf(4, 5));
        if (Cut(cut) == Cut::Emptied)
            QCOMPARE(recorder.RowsKept(), 2); // the rows before went with the cut

        // Emptied again, and once more straight after: the header each time, never twice.
        QVERIFY(QFile::resize(path, 0));
        QVERIFY(recorder.Take(Numbered(6), &reason));
        QVERIFY(QFile::resize(path, 0));
        QVERIFY(recorder.Take(Numbered(7), &reason));
        QVERIFY(recorder.Take(Numbered(8), &reason));
        QVERIFY(recorder.Finish(&reason));
        QCOMPARE(Contents(path), CsvHeader() + RowsOf(7, 8));
        QCOMPARE(recorder.RowsKept(), 2);
    }

    // Emptied between the header and the first row: the header again, once.
    void emptiedBeforeTheFirstRow() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bench.csv"));
        QString reason;
        TRecorder recorder;
        QCOMPARE(recorder.Start(path, 0, &reason), TRecorder::StartResult::Started);
        QVERIFY(QFile::resize(path, 0));
        QVERIFY(recorder.Take(Numbered(1), &reason));
        QVERIFY(recorder.Finish(&reason));
        QCOMPARE(Contents(path), CsvHeader() + RowOf(1));
    }

    // The disk fills up within a row just after the file was cut: what reached it of the row goes
    // again, back to the cut, keeping what the cut left and putting nothing in its place.
    void aRowThatFailsAfterTheCutGoesBackToTheCut_data() {
        QTest::addColumn<int>("cut");
        QTest::newRow("emptied") << int(Cut::Emptied);
        QTest::newRow("cut after a row") << int(Cut::AfterFirstRow);
    }
    void aRowThatFailsAfterTheCutGoesBackToTheCut() {
#ifndef Q_OS_LINUX
        QSKIP("the file size limit that stands in for a full disk is Linux's");
#else
        QFETCH(int, cut);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bench.csv"));
        QString reason;
        TRecorder recorder;
        QCOMPARE(recorder.Start(path, 0, &reason), TRecorder::StartResult::Started);
        for (int n = 1; n <= 3; ++n)
            QVERIFY(recorder.Take(Numbered(n), &reason));
        const QByteArray left = LeftByCut(Cut(cut), CsvHeader());
        QVERIFY(QFile::resize(path, left.size()));

        // The system lets the file grow to half a row past the cut, then refuses (EFBIG).
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        struct Restore {
            rlimit limits;
            void (*handler)(int);
            ~Restore() {
                setrlimit(RLIMIT_FSIZE, &limits);
                std::signal(SIGXFSZ, handler);
            }
        } restore{saved, savedSignal};
        rlimit limited = saved;
        limited.rlim_cur = static_cast<rlim_t>(left.size() + RowOf(4).size() / 2);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);

        QVERIFY(!recorder.Take(Numbered(4), &reason));
        QVERIFY2(reason.contains(QStringLiteral("File too large")), qPrintable(reason));
        QVERIFY(!recorder.IsRecording());
        QCOMPARE(Contents(path), left);
#endif
    }
};

QTEST_MAIN(RecordShrinkingTest)
#include "test_record_shrinking.moc"
