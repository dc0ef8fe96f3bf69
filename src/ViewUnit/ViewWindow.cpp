/*
 * Runs the viewer's window, which switches from an open page to a plot page once a recording has
 * loaded. Files come from the dialog, a drop or a caller through OpenFiles to the loader, which
 * answers by signals: loaded, grown, failed or cancelled. The window and the plot share one
 * timeline and pyramid, replaced together on a load or growth. The plot's span signal brings the
 * statistics lines up to date, while the status line is rewritten when data arrive. Pictures and
 * exports take the span the plot shows at that moment.
 */
#include "ViewWindow.h"

#include "LoadProgressRow.h"
#include "MainUnit/DecimalSeparator.h"
#include "OpenPage.h"
#include "RowsStatistics.h"
#include "ViewLogic/RecordExport.h"
#include "ViewLogic/RecordProblemText.h"
#include "ViewLogic/RecordTimeline.h"
#include "ViewLogic/RecordingLoader.h"
#include "ViewPlot.h"
#include "forms/FormLook.h"
#include "forms/SaveFile.h"
#include "forms/SavePicture.h"
#include "platform/LocalTime.h"
#include "plot/StatisticsLabel.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
const QString Caption = QStringLiteral("Recording Viewer");

// Names the first file and counts the rest: a.csv with two others gives "a.csv and 2 more" after
// the caption.
QString CaptionFor(const QStringList &paths) {
    if (paths.isEmpty())
        return Caption;
    QString names = QFileInfo(paths.first()).fileName();
    if (paths.size() > 1)
        names += QStringLiteral(" and %1 more").arg(paths.size() - 1);
    return Caption + QStringLiteral(" \u2014 ") + names;
}

// An instant in local wall time, to the second.
QString LocalText(std::int64_t utcMs) {
    return LocalDateTime(utcMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The local files of a drop; none if anything else is among them.
QStringList DroppedFiles(const QMimeData *data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        // One address that is not a local file refuses the whole drop, rather than opening part of
        // what was dropped.
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}
} // namespace

TViewWindow::TViewWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ViewWindow"));
    setWindowTitle(Caption);
    ApplyDesignedLook(this);
    setAcceptDrops(true);

    OpenPage = new TOpenPage(this);
    PlotPage = new QWidget(this);
    Plot = new TViewPlot(PlotPage);
    // The plot must exist by now, as the actions are made for it.
    Actions = MakeViewActions(this, Plot);
    auto *plotLayout = new QVBoxLayout(PlotPage);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    plotLayout->addWidget(Plot, 1);
    // The label's index is its channel, and ShowStatistics takes the line at the same index for
    // it.
    for (std::size_t channel = 0; channel < StatisticsLabels.size(); ++channel) {
        StatisticsLabels[channel] = new TStatisticsLabel(PlotPage);
        StatisticsLabels[channel]->setObjectName(QStringLiteral("Ch%1Statistics").arg(channel));
        plotLayout->addWidget(StatisticsLabels[channel], 0, Qt::AlignLeft);
    }
    Pages = new QStackedWidget(this);
    Pages->addWidget(OpenPage);
    Pages->addWidget(PlotPage);

    Progress = new TLoadProgressRow(this);
    Progress->hide();
    StatusLine = new QLabel(this);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages, 1);
    layout->addWidget(Progress);
    layout->addWidget(StatusLine);
    // Nothing is loaded yet. Loaded enables these, and they are not disabled again here when a
    // later load fails, since the earlier recording stays open.
    EnableRecordingActions(Actions, false);

    Loader = new TRecordingLoader(this);
    connect(Loader, &TRecordingLoader::Progress, Progress, &TLoadProgressRow::Show);
    connect(Loader, &TRecordingLoader::Loaded, this, &TViewWindow::Loaded);
    connect(Loader, &TRecordingLoader::Grew, this, &TViewWindow::Grew);
    connect(Loader, &TRecordingLoader::Failed, this, &TViewWindow::Failed);
    connect(Loader, &TRecordingLoader::Cancelled, this, &TViewWindow::Cancelled);
    // Cancel only asks the loader. The progress row stays until one of the loader's ending signals
    // reaches LoadEnded.
    connect(Progress->CancelButton, &QPushButton::clicked, Loader, &TRecordingLoader::Cancel);

    connect(OpenPage->OpenButton, &QPushButton::clicked, this, &TViewWindow::OpenWithDialog);
    connect(Actions.Open, &QAction::triggered, this, &TViewWindow::OpenWithDialog);
    // As the plot's own keys do (a zoom about the cursor where it shows), from the menu too.
    for (const auto &[action, key] :
         {std::pair{Actions.WholeRecording, Qt::Key_Home}, std::pair{Actions.ZoomIn, Qt::Key_Plus},
          std::pair{Actions.ZoomOut, Qt::Key_Minus}})
        connect(action, &QAction::triggered, Plot, [this, key = key] {
            // The key is captured as a copy, because this runs long after the loop's variables are
            // gone. The event can live on the stack, as the plot handles it before event()
            // returns.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            // Straight to the plot's handler: sent through the application, the key would find
            // this action's shortcut again.
            static_cast<QObject *>(Plot)->event(&press);
        });
    connect(Actions.FitToSignal, &QAction::triggered, Plot, [this] { Plot->SetFitToSignal(true); });
    connect(Actions.FullRange, &QAction::triggered, Plot, [this] { Plot->SetFitToSignal(false); });
    connect(Actions.Follow, &QAction::toggled, Loader, &TRecordingLoader::SetFollowing);
    connect(Actions.SavePicture, &QAction::triggered, this, &TViewWindow::SavePicture);
    connect(Actions.ExportShownSpan, &QAction::triggered, this, &TViewWindow::ExportShownSpan);
    connect(Actions.Quit, &QAction::triggered, this, &QWidget::close);
    connect(Plot, &TViewPlot::ShownSpanChanged, this, &TViewWindow::ShowStatistics);
    resize(640, 360);
}

TViewWindow::~TViewWindow() = default;

void TViewWindow::OpenFiles(const QStringList &paths) {
    if (paths.isEmpty())
        return;
    // Kept apart from Paths until the load succeeds: after a failure or a cancel, the title, the
    // status line and an export must still go by the files whose rows are shown.
    LoadingPaths = paths;
    Loading = true;
    Progress->Show(0, 0, static_cast<int>(paths.size()));
    Loader->Load(paths);
}

void TViewWindow::OpenWithDialog() {
    // Starts where the first open file lies, else in the documents folder. A dismissed dialog
    // gives an empty list, which OpenFiles ignores.
    QString folder = Paths.isEmpty() ? QString() : QFileInfo(Paths.first()).absolutePath();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Open Recording"), folder,
                                      QStringLiteral("CSV files (*.csv);;All files (*)"));
    OpenFiles(files);
}

void TViewWindow::Loaded(std::shared_ptr<const TRecordTimeline> timeline,
                         std::shared_ptr<const TMinMaxPyramid> pyramid,
                         const QString &cutLineNote) {
    LoadEnded();
    Paths = LoadingPaths;
    CutLineNote = cutLineNote;
    // Set before the plot gets the data: a change of the plot's span calls ShowStatistics, which
    // reads these members and must not pair the new span with the old rows.
    Timeline = std::move(timeline);
    Pyramid = std::move(pyramid);
    Pages->setCurrentWidget(PlotPage);
    Plot->SetDecimalSeparator(CurrentDecimalSeparator());
    EnableRecordingActions(Actions, true);
    setWindowTitle(CaptionFor(Paths));
    Plot->SetData(Timeline, Pyramid);
    // SetData may keep the earlier recording's span if it fits within the new one, so the whole is
    // asked for explicitly.
    Plot->ShowWhole();
    Plot->setFocus();
    // The action's toggled signal comes only when its state changes, so a tick made before this
    // load is passed on here.
    Loader->SetFollowing(Actions.Follow->isChecked());
    ShowStatistics();
    ShowStatus();
}

// New rows of a followed file: a span at the newest row moves with them, any other holds.
void TViewWindow::Grew(std::shared_ptr<const TRecordTimeline> timeline,
                       std::shared_ptr<const TMinMaxPyramid> pyramid) {
    // These three are read before SetData, since they describe the view against the old rows: with
    // the new ones in place, the old newest row would no longer be at the edge.
    const bool atRightEdge = Plot->AtRightEdge();
    const bool whole =
        Timeline && Timeline->Size() > 0 && Plot->ShownFrom() <= Timeline->Rows().front().utcMs;
    const std::int64_t span = Plot->ShownUntil() - Plot->ShownFrom();
    Timeline = std::move(timeline);
    Pyramid = std::move(pyramid);
    Plot->SetData(Timeline, Pyramid);
    if (atRightEdge && Timeline->Size() > 0) {
        // A view of the whole grows with the recording. A narrower one keeps its length and slides
        // along.
        if (whole) {
            Plot->ShowWhole();
        } else {
            // The span's end is exclusive, so 1 ms is added to take in the newest row: with that
            // row at 50000 and a span of 10000, [40001, 50001) is shown.
            const std::int64_t newest = Timeline->Rows().back().utcMs + 1;
            Plot->ShowSpan(newest - span, newest);
        }
    }
    ShowStatistics();
    ShowStatus();
}

void TViewWindow::Failed(const QString &path, const TRecordProblem &problem) {
    // Done before the message box, which blocks until it is closed; the progress row would
    // otherwise stay visible behind it. Paths, the timeline and the plot are left alone.
    LoadEnded();
    // A problem without a line: the file could not be read, for the system's reason.
    const QString text =
        problem.line > 0
            ? QStringLiteral("This file is not a recording of adcview or adcview-log:\n%1\n\n%2")
                  .arg(NativePath(path), RecordProblemText(path, problem))
            : QStringLiteral("Cannot read the file\n%1\n\n%2")
                  .arg(NativePath(path), ReasonSentence(problem.found));
    QMessageBox::warning(this, QStringLiteral("Cannot Open Recording"),
                         text + QStringLiteral("\n\nNothing is opened."));
}

void TViewWindow::Cancelled() {
    LoadEnded();
    // Replaces the row count of a recording still open until the next ShowStatus.
    StatusLine->setText(QStringLiteral("Loading cancelled: nothing new is opened."));
}

// Shared by the three ways a load ends. Grew does not come here, as growth belongs to a recording
// already loaded.
void TViewWindow::LoadEnded() {
    Loading = false;
    Progress->hide();
}

void TViewWindow::ShowStatistics() {
    // The plot can report a span before the first load, when there is nothing to summarise.
    if (!Timeline || !Pyramid)
        return;
    // Turns the shown times into row bounds, so the pyramid answers for the span without the rows
    // being walked here.
    const TRowsSummary summary = Pyramid->Summary(Timeline->FirstFrom(Plot->ShownFrom()),
                                                  Timeline->FirstFrom(Plot->ShownUntil()));
    const QChar separator = CurrentDecimalSeparator();
    const QStringList lines = RowsStatisticsLines(summary, separator);
    for (std::size_t channel = 0; channel < StatisticsLabels.size(); ++channel) {
        // The widest lines depend on the separator, so the labels are fitted again only when it
        // differs from the one last used.
        if (separator != LinesFittedTo)
            StatisticsLabels[channel]->SetWidestLines(
                WidestRowsStatisticsLines(static_cast<int>(channel), separator));
        // A pan or zoom can call this many times over, so a line that reads the same is not set
        // again.
        if (StatisticsLabels[channel]->text() != lines[static_cast<int>(channel)])
            StatisticsLabels[channel]->setText(lines[static_cast<int>(channel)]);
    }
    // Updated after the loop: set within it, the first channel would make the later ones skip
    // their fitting.
    LinesFittedTo = separator;
}

// Needs a timeline, so it is called only once Loaded or Grew has stored one.
void TViewWindow::ShowStatus() {
    QString status = QStringLiteral("%1 rows in %2 %3")
                         .arg(Timeline->Size())
                         .arg(Paths.size())
                         .arg(Paths.size() == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    // An empty recording has no first or last row to read, so its status ends after the file
    // count.
    if (Timeline->Size() > 0)
        status += QStringLiteral(", ") + LocalText(Timeline->Rows().front().utcMs) +
                  QStringLiteral(" to ") + LocalText(Timeline->Rows().back().utcMs);
    if (!CutLineNote.isEmpty())
        status += QStringLiteral(". ") + CutLineNote;
    StatusLine->setText(status);
}

void TViewWindow::SavePicture() {
    SavePictureWithDialog(this, QStringLiteral("adcview-view"),
                          [this](const QString &path) { return SavePictureTo(path); });
}

bool TViewWindow::SavePictureTo(const QString &path) {
    // The plot paints itself through the given painter, the same way for each kind of picture
    // file.
    return SavePictureOrSay(
        this, *Plot, [this](QPainter &painter) { Plot->PaintPicture(painter); },
        QStringLiteral("adcview recording"), path);
}

void TViewWindow::ExportShownSpan() {
    const QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Shown Span"),
        ProposedFilePath(QStringLiteral("adcview-span"), QStringLiteral("csv")),
        QStringLiteral("CSV files (*.csv);;All files (*)"));
    // An empty name means the dialog was dismissed: nothing is written and no message appears.
    if (!chosen.isEmpty())
        ExportShownSpanTo(chosen);
}

bool TViewWindow::ExportShownSpanTo(const QString &path) {
    QString reason;
    // Hands over the files and the span, not the loaded rows, so the files must still be readable.
    // Paths rather than LoadingPaths keeps this on the recording shown while another loads.
    if (ExportRows(Paths, Plot->ShownFrom(), Plot->ShownUntil(), path, &reason))
        return true;
    QMessageBox::warning(
        this, QStringLiteral("Cannot Export"),
        QStringLiteral("Cannot export the shown span to the file\n%1\n\n%2\n\nNothing is exported.")
            .arg(NativePath(path), ReasonSentence(reason)));
    return false;
}

void TViewWindow::dragEnterEvent(QDragEnterEvent *event) {
    // Left unaccepted, the drag shows as refused and no drop follows.
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TViewWindow::dropEvent(QDropEvent *event) {
    const QStringList files = DroppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // File names and contents are not checked here: an unsuitable file is reported through Failed,
    // as one from the dialog is.
    OpenFiles(files);
}
