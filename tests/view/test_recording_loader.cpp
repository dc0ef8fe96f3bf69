// The loader: a set of files into one time line off the event loop with progress, cancelling, a
// file that is not a recording in the middle of a set, and following files as they grow by whole
// lines, by half lines, and after another program emptied one.

#include "RecordFileReading.h"
#include "RecordingLoader.h"
#include "core/CsvRow.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr std::int64_t DecemberMs = 1797408062345; // 2026-12-16 08:01:02.345 UTC

QByteArray Line(std::int64_t utcMs, std::uint16_t count) {
    // Channel 1 reads 7 in every row, so the tests tell rows apart by counts[0] alone.
    TReading reading;
    reading.counts = {count, 7};
    return CsvRow(IsoTime(utcMs, 3600), 1'000'000'000, reading);
}

// `rows` rows every 200 ms from fromMs, the counts from firstCount on.
QByteArray Lines(std::int64_t fromMs, int rows, std::uint16_t firstCount = 0) {
    QByteArray text;
    // Row i lies 200 * i ms after fromMs and counts firstCount + i: Lines(DecemberMs + 2000, 2,
    // 10) gives counts 10 and 11 at +2000 and +2200 ms. The cast would wrap past 65535; the
    // highest count used here is 2999.
    for (int i = 0; i < rows; ++i)
        text += Line(fromMs + 200 * i, static_cast<std::uint16_t>(firstCount + i));
    return text;
}

// WriteOnly empties an existing file first, Append keeps what is there. The file is closed when
// `file` goes out of scope, so its bytes are out of Qt's buffer before the caller goes on.
bool Write(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode) {
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// What the loader said, in order.
struct THeard {
    // The lambdas capture `this` without a context object, so they run in whichever thread emits.
    // The plain fields below therefore rely on signals emitted in the test's own thread, and this
    // object must neither move nor be gone while the loader still emits.
    explicit THeard(TRecordingLoader &loader) {
        QObject::connect(&loader, &TRecordingLoader::Progress,
                         [this](qint64 rows, int files, int count) {
                             progress.push_back({rows, files, count});
                         });
        QObject::connect(&loader, &TRecordingLoader::Loaded,
                         [this](std::shared_ptr<const TRecordTimeline> timeline,
                                std::shared_ptr<const TMinMaxPyramid> pyramid, QString note) {
                             loadedTimeline = std::move(timeline);
                             loadedPyramid = std::move(pyramid);
                             cutLineNote = std::move(note);
                             ++loaded;
                         });
        QObject::connect(&loader, &TRecordingLoader::Failed,
                         [this](QString path, TRecordProblem problem) {
                             failedPath = std::move(path);
                             failedProblem = std::move(problem);
                             ++failed;
                         });
        QObject::connect(&loader, &TRecordingLoader::Cancelled, [this] { ++cancelled; });
        QObject::connect(&loader, &TRecordingLoader::Grew,
                         [this](std::shared_ptr<const TRecordTimeline> timeline,
                                std::shared_ptr<const TMinMaxPyramid> pyramid) {
                             grownTimeline = std::move(timeline);
                             grownPyramid = std::move(pyramid);
                             ++grew;
                         });
    }
    // Loads that came to an end, whichever way; growth is not an end. Waiting for this rather than
    // for `loaded` lets a test go on at once to its comparisons when a load ends the wrong way,
    // instead of running out its patience.
    int Ends() const { return loaded + failed + cancelled; }

    struct TProgress {
        qint64 rows;
        int files, count;
    };
    std::vector<TProgress> progress;
    int loaded = 0, failed = 0, cancelled = 0, grew = 0;
    // Shared and const: a test can hold on to an earlier time line while a later signal replaces
    // the pointer here.
    std::shared_ptr<const TRecordTimeline> loadedTimeline, grownTimeline;
    std::shared_ptr<const TMinMaxPyramid> loadedPyramid, grownPyramid;
    QString cutLineNote, failedPath;
    TRecordProblem failedProblem;
};

bool InOrder(const TRecordTimeline &timeline) {
    const std::vector<TRecordRow> &rows = timeline.Rows();
    // Strictly less, so rows of equal time count as in order, which the big file's identical rows
    // would need. An empty time line passes too.
    return std::is_sorted(rows.begin(), rows.end(), [](const TRecordRow &a, const TRecordRow &b) {
        return a.utcMs < b.utcMs;
    });
}

// The pyramid agrees with the rows it was built over (the good rows' extent of channel 0).
bool PyramidOf(const TMinMaxPyramid &pyramid, const TRecordTimeline &timeline) {
    const TRowsSummary summary = pyramid.Summary(0, timeline.Size());
    std::uint64_t readings = 0;
    std::uint16_t maximum = 0;
    for (const TRecordRow &row : timeline.Rows()) {
        // A failed scan is a row but not a reading, so it adds to the size and not to this count.
        readings += row.error == 0 ? 1 : 0;
        maximum = std::max(maximum, row.counts[0]);
    }
    // The sizes tell a pyramid left over from before an append: one over 10 rows does not pass for
    // a time line of 12.
    return pyramid.Size() == timeline.Size() && summary.channels[0].readings == readings &&
           summary.channels[0].maximum == maximum;
}

// The waits end as soon as their condition holds, so only a failing run takes this long.
constexpr int Patience = 20000; // ms: for a loaded machine and Wine, not a measure of speed
} // namespace

// Each test that loads makes its own loader and listener; what they share is the folder and the
// big file. Qt Test runs initTestCase once before the others, and if it fails they are not run.
class RecordingLoaderTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void initTestCase();
    void loadsASetGivenInAnyOrder();
    void progressComesWhileItLoads();
    void cancelKeepsNothing();
    void aFileThatIsNotARecordingLoadsNothing();
    void followsFilesAsTheyGrow();
    void readingInStretchesGivesTheSameLine();

  private:
    // Removed with everything in it when the test object goes.
    QTemporaryDir dir;
    QString bigFile;
    // Enough rows that a load is still under way when the tests need it to be: for two progress
    // reports out of one file, and for a cancel or a second Load to come before the end.
    static constexpr int BigRows = 500'000;
};

void RecordingLoaderTest::initTestCase() {
    QVERIFY(dir.isValid());
    // Many rows quickly: the same line over and over (equal times are rows too).
    bigFile = dir.filePath(QStringLiteral("big.csv"));
    QVERIFY(Write(bigFile, CsvHeader() + Line(DecemberMs, 1000).repeated(BigRows),
                  QIODevice::WriteOnly));
}

void RecordingLoaderTest::loadsASetGivenInAnyOrder() {
    const QString a = dir.filePath(QStringLiteral("a.csv"));
    const QString b = dir.filePath(QStringLiteral("b.csv"));
    const QString c = dir.filePath(QStringLiteral("c.csv"));
    // 1000 rows at 200 ms fill 200 s, so b begins one step after a's last row and c one step after
    // b's. Together the counts run from 0 to 2999 without a break.
    QVERIFY(Write(a, CsvHeader() + Lines(DecemberMs, 1000, 0), QIODevice::WriteOnly));
    // The text after the last row has no line end: it is the cut line that the note must name, and
    // it must not count as a row.
    QVERIFY(Write(b, CsvHeader() + Lines(DecemberMs + 200'000, 1000, 1000) + "2026-12-16T09:",
                  QIODevice::WriteOnly));
    QVERIFY(Write(c, CsvHeader() + Lines(DecemberMs + 400'000, 1000, 2000), QIODevice::WriteOnly));
    TRecordingLoader loader;
    THeard heard(loader);
    loader.Load({c, a, b});
    // Load returns before the work is done; the results arrive while the wait below runs the event
    // loop.
    QVERIFY(loader.IsLoading());
    QTRY_VERIFY_WITH_TIMEOUT(heard.Ends() > 0, Patience);
    QCOMPARE(heard.loaded, 1);
    QVERIFY(!loader.IsLoading());
    QCOMPARE(heard.loadedTimeline->Size(), std::size_t(3000));
    QVERIFY(InOrder(*heard.loadedTimeline));
    // The files were given as c, a, b, so 0 in front and 2999 at the back come out only if the
    // rows are ordered by time, not by the order of the list.
    QCOMPARE(heard.loadedTimeline->Rows().front().counts[0], 0);
    QCOMPARE(heard.loadedTimeline->Rows().back().counts[0], 2999);
    QVERIFY(PyramidOf(*heard.loadedPyramid, *heard.loadedTimeline));
    QCOMPARE(heard.cutLineNote,
             QStringLiteral("The last line of b.csv is cut short and was skipped."));
    QVERIFY(!heard.progress.empty());
    // The last report covers everything: all three files, and 3000 rows without the cut line.
    QCOMPARE(heard.progress.back().rows, 3000);
    QCOMPARE(heard.progress.back().files, 3);
    QCOMPARE(heard.progress.back().count, 3);
}

void RecordingLoaderTest::progressComesWhileItLoads() {
    TRecordingLoader loader;
    // Set before Load, and as short as a whole number allows, so that several reports fit into one
    // file.
    loader.SetProgressInterval(1);
    THeard heard(loader);
    loader.Load({bigFile});
    QTRY_VERIFY_WITH_TIMEOUT(heard.Ends() > 0, Patience);
    QCOMPARE(heard.loaded, 1);
    QCOMPARE(heard.loadedTimeline->Size(), std::size_t(BigRows));
    // Told as it went, not only at its end; never going back.
    QVERIFY2(heard.progress.size() >= 2, qPrintable(QString::number(heard.progress.size())));
    // Starts at the second report, as each is compared with the one before it. Two reports with
    // the same row count are allowed.
    for (std::size_t i = 1; i < heard.progress.size(); ++i)
        QVERIFY(heard.progress[i].rows >= heard.progress[i - 1].rows);
    QCOMPARE(heard.progress.back().rows, BigRows);
}

void RecordingLoaderTest::cancelKeepsNothing() {
    TRecordingLoader loader;
    THeard heard(loader);
    loader.Load({bigFile, bigFile, bigFile});
    // No event loop has run since Load, so a result queued for this thread cannot have been
    // delivered yet.
    loader.Cancel();
    QTRY_VERIFY_WITH_TIMEOUT(heard.Ends() > 0, Patience);
    QCOMPARE(heard.cancelled, 1);
    QCOMPARE(heard.loaded, 0);
    QVERIFY(!loader.IsLoading());
    // A load replaced by another is not told; the other is.
    const QString small = dir.filePath(QStringLiteral("small.csv"));
    QVERIFY(Write(small, CsvHeader() + Lines(DecemberMs, 10), QIODevice::WriteOnly));
    loader.Load({bigFile, bigFile});
    loader.Load({small});
    // Waits for `loaded`, since Ends() is already 1 from the cancelled load above and would end
    // the wait at once.
    QTRY_VERIFY_WITH_TIMEOUT(heard.loaded == 1, Patience);
    // Time for a late signal of the replaced load to show up before the ends are counted.
    QTest::qWait(200);
    // One cancelled and one loaded; an end told for the replaced load would make it 3.
    QCOMPARE(heard.Ends(), 2);
    // Ten rows are the small file's; the replaced load would have brought a million.
    QCOMPARE(heard.loadedTimeline->Size(), std::size_t(10));
}

void RecordingLoaderTest::aFileThatIsNotARecordingLoadsNothing() {
    const QString first = dir.filePath(QStringLiteral("first.csv"));
    const QString middle = dir.filePath(QStringLiteral("middle.csv"));
    const QString last = dir.filePath(QStringLiteral("last.csv"));
    QVERIFY(Write(first, CsvHeader() + Lines(DecemberMs, 100), QIODevice::WriteOnly));
    QVERIFY(Write(middle,
                  CsvHeader() + Lines(DecemberMs + 20'000, 1) + "1,2,3\n" +
                      Lines(DecemberMs + 20'400, 100),
                  QIODevice::WriteOnly));
    QVERIFY(Write(last, CsvHeader() + Lines(DecemberMs + 40'000, 100), QIODevice::WriteOnly));
    TRecordingLoader loader;
    THeard heard(loader);
    // Good files stand on both sides of the bad one, and the last is big: neither what was read
    // before the failure nor what comes after it may be handed out.
    loader.Load({first, middle, last, bigFile});
    QTRY_VERIFY_WITH_TIMEOUT(heard.Ends() > 0, Patience);
    QCOMPARE(heard.failed, 1);
    QCOMPARE(heard.loaded, 0);
    QCOMPARE(heard.failedPath, middle);
    QCOMPARE(heard.failedProblem.line, 3);
    QCOMPARE(heard.failedProblem.found, QStringLiteral("1,2,3"));

    // A file that is not there.
    const QString missing = dir.filePath(QStringLiteral("missing.csv"));
    // The same loader again, so a failure must leave it able to load. The counters run on, hence
    // the wait for a second failure.
    loader.Load({first, missing});
    QTRY_VERIFY_WITH_TIMEOUT(heard.failed == 2, Patience);
    QCOMPARE(heard.failedPath, missing);
    // No line is to blame when the file cannot be opened, so the line is 0 and `found` still has
    // to say something.
    QCOMPARE(heard.failedProblem.line, 0);
    QVERIFY(!heard.failedProblem.found.isEmpty());
    QCOMPARE(heard.loaded, 0);
}

void RecordingLoaderTest::followsFilesAsTheyGrow() {
    const QString path = dir.filePath(QStringLiteral("growing.csv"));
    QVERIFY(Write(path, CsvHeader() + Lines(DecemberMs, 10), QIODevice::WriteOnly));
    TRecordingLoader loader;
    THeard heard(loader);
    loader.SetFollowing(true);
    loader.Load({path});
    QTRY_VERIFY_WITH_TIMEOUT(heard.loaded == 1, Patience);
    // A pointer of the test's own, to check after the growth that the time line first handed out
    // was not changed in place.
    const std::shared_ptr<const TRecordTimeline> first = heard.loadedTimeline;
    QCOMPARE(first->Size(), std::size_t(10));

    // Whole lines.
    QVERIFY(Write(path, Lines(DecemberMs + 2000, 2, 10), QIODevice::Append));
    QTRY_VERIFY_WITH_TIMEOUT(heard.grew == 1, Patience);
    QCOMPARE(heard.grownTimeline->Size(), std::size_t(12));
    QVERIFY(heard.grownTimeline->LastAppendAtEnd());
    QVERIFY(PyramidOf(*heard.grownPyramid, *heard.grownTimeline));
    QCOMPARE(first->Size(), std::size_t(10)); // what was handed out stays as it was
    QCOMPARE(heard.loadedPyramid->Size(), std::size_t(10));

    // Half a line: nothing new until the rest comes.
    const QByteArray next = Line(DecemberMs + 2400, 12);
    // 17 bytes stop inside the row, before its line end.
    QVERIFY(Write(path, next.left(17), QIODevice::Append));
    // Several intervals, so that the loader has had the chance to look at the half line before
    // `grew` is compared.
    QTest::qWait(3 * TRecordingLoader::FollowIntervalMs);
    QCOMPARE(heard.grew, 1);
    QVERIFY(Write(path, next.mid(17) + Lines(DecemberMs + 2600, 1, 13), QIODevice::Append));
    QTRY_VERIFY_WITH_TIMEOUT(heard.grew == 2, Patience);
    QCOMPARE(heard.grownTimeline->Size(), std::size_t(14));
    // Row 12 is the one written in two halves; its count and its time show that they were put
    // together again without loss.
    QCOMPARE(heard.grownTimeline->Rows()[12].counts[0], 12);
    QCOMPARE(heard.grownTimeline->Rows()[12].utcMs, DecemberMs + 2400);

    // A row earlier than the last: in its place, the pyramid built anew.
    QVERIFY(Write(path, Lines(DecemberMs + 100, 1, 500), QIODevice::Append));
    QTRY_VERIFY_WITH_TIMEOUT(heard.grew == 3, Patience);
    QVERIFY(!heard.grownTimeline->LastAppendAtEnd());
    QVERIFY(InOrder(*heard.grownTimeline));
    QCOMPARE(heard.grownTimeline->Rows()[1].counts[0], 500);
    QVERIFY(PyramidOf(*heard.grownPyramid, *heard.grownTimeline));

    // Emptied by another program and begun again with the header, as the recorder does: the
    // rows read before are kept.
    QVERIFY(Write(path, CsvHeader() + Lines(DecemberMs + 4000, 1, 600), QIODevice::WriteOnly));
    QTRY_VERIFY_WITH_TIMEOUT(heard.grew == 4, Patience);
    QCOMPARE(heard.grownTimeline->Size(), std::size_t(16));
    QCOMPARE(heard.grownTimeline->Rows().back().counts[0], 600);

    // Not following: nothing more.
    loader.SetFollowing(false);
    QVERIFY(Write(path, Lines(DecemberMs + 4200, 1, 601), QIODevice::Append));
    QTest::qWait(3 * TRecordingLoader::FollowIntervalMs);
    QCOMPARE(heard.grew, 4);
    // Four growths later there is still just the one end, from the first load.
    QCOMPARE(heard.Ends(), 1);
}

void RecordingLoaderTest::readingInStretchesGivesTheSameLine() {
    // Files of unequal sizes, given out of order, one overlapping another and one empty of rows:
    // read in 1 to 5 stretches at once, always the same time line.
    const std::vector<QByteArray> texts = {CsvHeader() + Lines(DecemberMs + 100'000, 50, 100),
                                           CsvHeader() + Lines(DecemberMs, 400, 0), CsvHeader(),
                                           CsvHeader() + Lines(DecemberMs + 40'100, 20, 200),
                                           CsvHeader() + Lines(DecemberMs + 200'000, 3, 300)};
    QStringList paths;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        paths << dir.filePath(QStringLiteral("stretch%1.csv").arg(i));
        QVERIFY(Write(paths.back(), texts[i], QIODevice::WriteOnly));
    }
    std::vector<TRecordRow> expected;
    for (int threads = 1; threads <= 5; ++threads) {
        // Fresh states, progress and runs for each thread count, so that no round begins with what
        // an earlier one left behind.
        std::vector<TRecordFileState> files(texts.size());
        for (std::size_t i = 0; i < files.size(); ++i)
            files[i].path = paths[qsizetype(i)];
        TReadingProgress progress;
        std::vector<std::vector<TRecordRow>> runs;
        std::size_t failed = 0;
        QCOMPARE(ReadFiles(files, threads, progress, runs, &failed), TReadResult::Read);
        // The file with only a header counts as read too.
        QCOMPARE(progress.files.load(), 5);
        TRecordTimeline timeline;
        timeline.Assign(std::move(runs));
        // 50 + 400 + 0 + 20 + 3 rows.
        QCOMPARE(timeline.Size(), std::size_t(473));
        QVERIFY(InOrder(timeline));
        // The single-threaded result is the measure for the others. It is copied because the time
        // line ends with this round.
        if (threads == 1) {
            expected = timeline.Rows();
            continue;
        }
        // Comparing by index is fair because no two rows share a time: the overlapping file sits
        // 100 ms off the others' 200 ms steps, so there is just one right order. The size check
        // above keeps the index in range.
        for (std::size_t i = 0; i < expected.size(); ++i)
            QVERIFY(timeline.Rows()[i].counts == expected[i].counts);
    }
}

// Runs the tests under a QCoreApplication, which gives the event loop the waits need but no
// display.
QTEST_GUILESS_MAIN(RecordingLoaderTest)
#include "test_recording_loader.moc"
