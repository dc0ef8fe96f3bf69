// The viewer's window offscreen: a known recording opened and its statistics, the keys, a file
// that is not a recording, a cut last line, a file that grows while followed, the shown span
// exported, a drop, and a load cancelled.
#include "FileContents.h"
#include "LoadProgressRow.h"
#include "OpenPage.h"
#include "ViewLogic/RecordingLoader.h"
#include "ViewPlot.h"
#include "ViewWindow.h"
#include "core/CsvRow.h"
#include "plot/StatisticsLabel.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <functional>

namespace {
constexpr std::int64_t Start = 1'797'411'600'000; // 2026-12-16T10:00:00+01:00
constexpr std::int64_t Step = 200;                // ms between rows
constexpr int Offset = 3600;                      // +01:00

QByteArray Row(std::int64_t utcMs, std::uint16_t count0, std::uint16_t count1,
               std::uint32_t error = 0) {
    TReading reading;
    reading.wallMs = utcMs;
    reading.error = error;
    if (!error)
        reading.counts = {count0, count1};
    return CsvRow(IsoTime(utcMs, Offset), (utcMs - Start) * 1'000'000, reading);
}

// Rows i = 0..n-1 at Start + i * Step, counts from `counts`.
QByteArray Rows(int first, int end, const std::function<std::pair<int, int>(int)> &counts) {
    QByteArray text;
    for (int i = first; i < end; ++i) {
        const auto [count0, count1] = counts(i);
        text += Row(Start + i * Step, static_cast<std::uint16_t>(count0),
                    static_cast<std::uint16_t>(count1));
    }
    return text;
}

// The rows i of Rows() whose time lies in the span the plot shows: [first, end).
std::pair<int, int> RowsShown(const TViewWindow &window, int count) {
    int first = count, end = 0;
    for (int i = 0; i < count; ++i) {
        const std::int64_t time = Start + i * Step;
        if (time >= window.Plot->ShownFrom() && time < window.Plot->ShownUntil()) {
            first = std::min(first, i);
            end = i + 1;
        }
    }
    return {first, std::max(first, end)};
}

QStringList StatisticsLines(const TViewWindow &window) {
    return {window.StatisticsLabels[0]->text(), window.StatisticsLabels[1]->text()};
}

// The text of the next message box, which it then closes; empty if none came within guardMs.
class BoxCatcher {
  public:
    BoxCatcher() {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
                timer.stop();
            }
        });
        timer.start();
    }
    QString text;

  private:
    QTimer timer;
};
} // namespace

class ViewWindowTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void opensEmpty();
    void opensAKnownRecording();
    void statisticsAreOfTheRowsShown();
    void keys_data();
    void keys();
    void notARecordingOpensNothing_data();
    void notARecordingOpensNothing();
    void aCutLastLineIsNoted();
    void followsAGrowingFile();
    void exportsTheShownSpanByteForByte();
    void opensDroppedFiles();
    void cancelKeepsNothing();

  private:
    QString File(const QString &name) const { return folder.filePath(name); }
    // Opens the files and waits until they are shown.
    void Open(const QStringList &paths);

    QTemporaryDir folder;
    std::unique_ptr<TViewWindow> window;
};

void ViewWindowTest::init() {
    window = std::make_unique<TViewWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void ViewWindowTest::cleanup() {
    window.reset();
}

void ViewWindowTest::Open(const QStringList &paths) {
    QSignalSpy loaded(window->Loader, &TRecordingLoader::Loaded);
    window->OpenFiles(paths);
    QVERIFY(window->IsLoading());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
    QVERIFY(window->IsLoaded());
    QVERIFY(!window->IsLoading());
    QVERIFY(!window->Progress->isVisible());
}

void ViewWindowTest::opensEmpty() {
    QCOMPARE(window->windowTitle(), QStringLiteral("Recording Viewer"));
    QVERIFY(window->OpenPage->isVisible());
    QVERIFY(window->OpenPage->OpenButton->isVisible());
    QVERIFY(!window->Plot->isVisible());
    QVERIFY(!window->Actions.ExportShownSpan->isEnabled());
    QVERIFY(window->Actions.Open->isEnabled());
    QVERIFY(window->acceptDrops());
}

// Exact figures: count 32772 is 2.04825 V, a half that rounds up to 2.0483; the error row counts
// for neither channel.
void ViewWindowTest::opensAKnownRecording() {
    const QString path = File(QStringLiteral("known.csv"));
    Write(path, CsvHeader() + Row(Start, 32772, 0) + Row(Start + Step, 0, 0, 7) +
                    Row(Start + 2 * Step, 32772, 65535));
    Open({path});

    QCOMPARE(window->windowTitle(), QStringLiteral("Recording Viewer \u2014 known.csv"));
    QVERIFY(window->Plot->isVisible());
    QCOMPARE(StatisticsLines(*window),
             (QStringList{QStringLiteral("Ch 0: min 2.0483, max 2.0483, mean 2.0483 Volts"),
                          QStringLiteral("Ch 1: min 0.0000, max 4.0959, mean 2.0480 Volts")}));
    QVERIFY2(window->StatusLine->text().startsWith(QStringLiteral("3 rows in 1 file")),
             qPrintable(window->StatusLine->text()));
    QVERIFY(window->Plot->ShownFrom() <= Start);
    QVERIFY(window->Plot->ShownUntil() > Start + 2 * Step);
    // A screen reader hears the plot's name, the span as its description, and the lines.
    QVERIFY(!window->Plot->accessibleName().isEmpty());
    QCOMPARE(window->Plot->accessibleDescription(), window->Plot->ShownSpanText());
    QVERIFY(window->Plot->ShownSpanText().contains(QStringLiteral("2026-12-16 ")));
    QVERIFY(window->Actions.ExportShownSpan->isEnabled());
}

// A span that holds only some rows: the figures are of those rows alone, against a brute-force
// reference over the rows written.
void ViewWindowTest::statisticsAreOfTheRowsShown() {
    const QString path = File(QStringLiteral("ramp.csv"));
    const auto counts = [](int i) {
        return std::pair<int, int>(1000 + i * 7, 60000 - i * 3);
    };
    Write(path, CsvHeader() + Rows(0, 1000, counts));
    Open({path});

    window->Plot->ShowSpan(Start + 100 * Step, Start + 200 * Step); // about rows 100 to 199
    const auto [first, end] = RowsShown(*window, 1000);
    QVERIFY(first >= 99 && end <= 201 && end - first >= 99);
    std::array<std::uint64_t, 2> low{65535, 65535}, high{0, 0}, total{0, 0};
    for (int i = first; i < end; ++i) {
        const auto [count0, count1] = counts(i);
        const std::array<std::uint64_t, 2> row{std::uint64_t(count0), std::uint64_t(count1)};
        for (std::size_t c = 0; c < 2; ++c) {
            low[c] = std::min(low[c], row[c]);
            high[c] = std::max(high[c], row[c]);
            total[c] += row[c];
        }
    }
    // Exact tenths of a microvolt (count x 625), rounded half up to 10^-4 V in integers.
    const auto volts = [](std::uint64_t tenths) {
        const std::uint64_t rounded = (tenths + 500) / 1000;
        return QStringLiteral("%1.%2")
            .arg(rounded / 10000)
            .arg(rounded % 10000, 4, 10, QLatin1Char('0'));
    };
    QStringList expected;
    for (std::size_t c = 0; c < 2; ++c)
        expected << QStringLiteral("Ch %1: min %2, max %3, mean %4 Volts")
                        .arg(c)
                        .arg(volts(low[c] * 625), volts(high[c] * 625),
                             volts(total[c] * 625 / std::uint64_t(end - first)));
    QTRY_COMPARE(StatisticsLines(*window), expected);
}

void ViewWindowTest::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("spanChange"); // -1 narrower, 0 the whole, 1 wider
    QTest::addRow("+") << int(Qt::Key_Plus) << Qt::KeyboardModifiers() << -1;
    QTest::addRow("keypad +") << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                              << -1;
    QTest::addRow("-") << int(Qt::Key_Minus) << Qt::KeyboardModifiers() << 1;
    QTest::addRow("Home") << int(Qt::Key_Home) << Qt::KeyboardModifiers() << 0;
}

// From a span in the middle: + narrows it, - widens it, Home shows the whole again.
void ViewWindowTest::keys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, spanChange);
    const QString path = File(QStringLiteral("keys.csv"));
    Write(path, CsvHeader() + Rows(0, 1000, [](int i) { return std::pair<int, int>(i, i); }));
    Open({path});
    window->Plot->ShowWhole();
    const std::int64_t wholeFrom = window->Plot->ShownFrom();
    const std::int64_t wholeUntil = window->Plot->ShownUntil();
    window->Plot->ShowSpan(Start + 400 * Step, Start + 600 * Step);
    const std::int64_t span = window->Plot->ShownUntil() - window->Plot->ShownFrom();

    QTest::keyClick(window->Plot, Qt::Key(key), modifiers);

    const std::int64_t now = window->Plot->ShownUntil() - window->Plot->ShownFrom();
    if (spanChange < 0)
        QVERIFY2(now < span, qPrintable(QString::number(now)));
    else if (spanChange > 0)
        QVERIFY2(now > span, qPrintable(QString::number(now)));
    else
        QCOMPARE((std::pair{window->Plot->ShownFrom(), window->Plot->ShownUntil()}),
                 (std::pair{wholeFrom, wholeUntil}));
}

void ViewWindowTest::notARecordingOpensNothing_data() {
    QTest::addColumn<QByteArray>("contents"); // none: no such file
    QTest::addColumn<QString>("said");
    QTest::addRow("another CSV") << QByteArray("name,value\nvoltage,2\n")
                                 << QStringLiteral("other.csv, line 1: expected ");
    QTest::addRow("no such file") << QByteArray() << QStringLiteral("Cannot read the file\n");
}

// A box naming the file and what is wrong with it; the window stays as it was.
void ViewWindowTest::notARecordingOpensNothing() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, said);
    const QString path = File(QStringLiteral("other.csv"));
    QFile::remove(path);
    if (!contents.isEmpty())
        Write(path, contents);
    QSignalSpy failed(window->Loader, &TRecordingLoader::Failed);
    BoxCatcher box;
    window->OpenFiles({path});
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QTRY_VERIFY(!box.text.isEmpty());
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(path)), qPrintable(box.text));
    QVERIFY2(box.text.contains(said), qPrintable(box.text));
    QVERIFY2(box.text.endsWith(QStringLiteral("Nothing is opened.")), qPrintable(box.text));
    QVERIFY(!window->IsLoaded());
    QVERIFY(!window->IsLoading());
    QVERIFY(window->OpenPage->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Recording Viewer"));
}

void ViewWindowTest::aCutLastLineIsNoted() {
    const QString path = File(QStringLiteral("cut.csv"));
    const QByteArray whole = Rows(0, 10, [](int) { return std::pair<int, int>(100, 200); });
    Write(path, CsvHeader() + whole + Row(Start + 10 * Step, 100, 200).left(20));
    QSignalSpy loaded(window->Loader, &TRecordingLoader::Loaded);
    Open({path});
    const QString note = loaded.at(0).at(2).toString();
    QVERIFY(!note.isEmpty());
    QVERIFY2(window->StatusLine->text().startsWith(QStringLiteral("10 rows in 1 file")),
             qPrintable(window->StatusLine->text()));
    QVERIFY2(window->StatusLine->text().endsWith(note), qPrintable(window->StatusLine->text()));
}

// Followed, rows appended to the file show within a second or so; a span at the newest row moves
// with them, while one zoomed into the past holds.
void ViewWindowTest::followsAGrowingFile() {
    const QString path = File(QStringLiteral("growing.csv"));
    const auto counts = [](int) {
        return std::pair<int, int>(100, 200);
    };
    Write(path, CsvHeader() + Rows(0, 100, counts));
    Open({path});
    QTest::keyClick(window->Plot, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(window->Actions.Follow->isChecked());

    // Zoomed to the newest rows: the span moves on with the new ones.
    window->Plot->ShowSpan(Start + 50 * Step, Start + 100 * Step);
    QVERIFY(window->Plot->AtRightEdge());
    const std::int64_t span = window->Plot->ShownUntil() - window->Plot->ShownFrom();
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(Rows(100, 150, counts));
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        window->StatusLine->text().startsWith(QStringLiteral("150 rows in 1 file")), 3000);
    QVERIFY(window->Plot->ShownUntil() > Start + 149 * Step);
    QCOMPARE(window->Plot->ShownUntil() - window->Plot->ShownFrom(), span);

    // Zoomed into the past: it holds.
    window->Plot->ShowSpan(Start + 10 * Step, Start + 20 * Step);
    const auto held = std::pair{window->Plot->ShownFrom(), window->Plot->ShownUntil()};
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(Rows(150, 200, counts));
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        window->StatusLine->text().startsWith(QStringLiteral("200 rows in 1 file")), 3000);
    QCOMPARE((std::pair{window->Plot->ShownFrom(), window->Plot->ShownUntil()}), held);
}

// The rows in the shown span, their lines as the files have them, under the same header; rows
// of two files in time order.
void ViewWindowTest::exportsTheShownSpanByteForByte() {
    const auto counts = [](int i) {
        return std::pair<int, int>(i * 13 % 65536, 65535 - i);
    };
    const QByteArray late = Rows(50, 100, counts);
    const QByteArray early = Rows(0, 50, counts);
    const QString lateFile = File(QStringLiteral("late.csv"));
    const QString earlyFile = File(QStringLiteral("early.csv"));
    Write(lateFile, CsvHeader() + late);
    Write(earlyFile, CsvHeader() + early);
    Open({lateFile, earlyFile});

    window->Plot->ShowSpan(Start + 40 * Step, Start + 60 * Step);
    const QString out = File(QStringLiteral("span.csv"));
    QVERIFY(window->ExportShownSpanTo(out));
    const auto [first, end] = RowsShown(*window, 100);
    QVERIFY(first < 50 && end > 50); // rows of both files
    QCOMPARE(Contents(out), CsvHeader() + Rows(first, end, counts));
}

void ViewWindowTest::opensDroppedFiles() {
    const QString path = File(QStringLiteral("dropped.csv"));
    Write(path, CsvHeader() + Rows(0, 5, [](int) { return std::pair<int, int>(1, 2); }));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QSignalSpy loaded(window->Loader, &TRecordingLoader::Loaded);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
    QCOMPARE(window->windowTitle(), QStringLiteral("Recording Viewer \u2014 dropped.csv"));

    // Anything but local files is refused.
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.csv"))});
    QDragEnterEvent refused(at, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    refused.setAccepted(false);
    QApplication::sendEvent(window.get(), &refused);
    QVERIFY(!refused.isAccepted());
}

// Cancel while loading: nothing of the load is kept, and the progress line goes.
void ViewWindowTest::cancelKeepsNothing() {
    const QString path = File(QStringLiteral("large.csv"));
    Write(path, CsvHeader() + Rows(0, 100'000, [](int i) { return std::pair<int, int>(i, i); }));
    QSignalSpy loaded(window->Loader, &TRecordingLoader::Loaded);
    QSignalSpy cancelled(window->Loader, &TRecordingLoader::Cancelled);
    window->OpenFiles({path});
    QVERIFY(window->Progress->isVisible());
    QVERIFY(window->Progress->CancelButton->isVisible());
    QTest::mouseClick(window->Progress->CancelButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(cancelled.size(), 1, 10000);
    QTest::qWait(200);
    QCOMPARE(loaded.size(), 0);
    QVERIFY(!window->IsLoaded());
    QVERIFY(!window->IsLoading());
    QVERIFY(!window->Progress->isVisible());
    QVERIFY(window->OpenPage->isVisible());
}

QTEST_MAIN(ViewWindowTest)
#include "test_view_window.moc"
