#include "TrendWindow.h"

#include "MainUnit/DecimalSeparator.h"
#include "TrendPlot.h"
#include "TrendStatistics.h"
#include "forms/SavePicture.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <chrono>

namespace {
constexpr int IdleRefreshInterval = 1000; // ms

std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetTextIfChanged(QLabel *label, const QString &text) {
    if (label->text() != text)
        label->setText(text);
}

const QString Caption = QStringLiteral("Trend");
} // namespace

TTrendWindow::TTrendWindow(const TTrendHistory &history, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window), History(history) {
    setObjectName(QStringLiteral("TrendWindow"));
    setWindowTitle(Caption);
    Plot = new TTrendPlot(history, this);
    Actions = MakeTrendActions(this, Plot);
    ToolRow = MakeTrendToolRow(Actions, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ToolRow); // hidden: it takes no room until shown
    layout->addWidget(Plot, 1);
    for (std::size_t channel = 0; channel < StatisticsLabels.size(); ++channel) {
        StatisticsLabels[channel] = new TStatisticsLabel(this);
        StatisticsLabels[channel]->setObjectName(QStringLiteral("Ch%1Statistics").arg(channel));
        // Only as wide as its widest line: a new text repaints (and sends to the window system)
        // that much, not the window's width.
        layout->addWidget(StatisticsLabels[channel], 0, Qt::AlignLeft);
    }
    IdleRefresh = new QTimer(this);
    IdleRefresh->setInterval(IdleRefreshInterval);
    connect(IdleRefresh, &QTimer::timeout, this, &TTrendWindow::Refresh);

    connect(Actions.FullRange, &QAction::triggered, this,
            [this] { SetScale(TVoltScale::FullRange); });
    connect(Actions.FitToSignal, &QAction::triggered, this,
            [this] { SetScale(TVoltScale::FitToSignal); });
    const std::array<TTrendSpan, 3> spans{TTrendSpan::TenSeconds, TTrendSpan::OneMinute,
                                          TTrendSpan::TenMinutes};
    for (std::size_t index = 0; index < spans.size(); ++index)
        connect(Actions.Spans[index], &QAction::triggered, this,
                [this, span = spans[index]] { SetSpan(span); });
    connect(Actions.Pause, &QAction::toggled, this, &TTrendWindow::SetPaused);
    connect(Actions.SavePicture, &QAction::triggered, this, &TTrendWindow::SavePicture);
    connect(Actions.ShowTools, &QAction::toggled, ToolRow, &QWidget::setVisible);
    connect(Plot, &TTrendPlot::CursorChanged, this, &TTrendWindow::DescribePlot);
    resize(640, 320);
    Refresh();
}

void TTrendWindow::Refresh() {
    if (IdleRefresh && isVisible())
        IdleRefresh->start(); // restarted by every refresh: it fires only while readings pause
    Plot->ShowUntil(SteadyNowNs()); // held while paused
    if (!Paused || CurrentDecimalSeparator() != LinesFittedTo)
        ShowWhatIsShown(); // paused, the same figures, in the new separator
}

void TTrendWindow::ShowWhatIsShown() {
    const TShownSamples shown = SamplesShown(History, Plot->ShownFrom(), Plot->ShownUntil());
    const TTrendStatistics statistics = StatisticsFrom(History, shown.first, shown.end);
    if (Scale == TVoltScale::FitToSignal)
        FitToSignal(statistics);
    ShowStatistics(statistics);
}

void TTrendWindow::ShowStatistics(const TTrendStatistics &statistics) {
    const QChar separator = CurrentDecimalSeparator();
    const int span = SpanSeconds(Plot->ShownSpan());
    QStringList lines;
    for (std::size_t channel = 0; channel < StatisticsLabels.size(); ++channel) {
        const int number = static_cast<int>(channel);
        if (separator != LinesFittedTo || span != LinesFittedSpan)
            StatisticsLabels[channel]->SetWidestLines(
                WidestStatisticsLines(number, separator, TrendStatisticsWhere(span)));
        lines << StatisticsText(number, statistics[channel], separator, span);
        SetTextIfChanged(StatisticsLabels[channel], lines.back());
    }
    LinesFittedTo = separator;
    LinesFittedSpan = span;
    StatisticsDescription = lines.join(QStringLiteral("; "));
    // The cursor's readout, once given, is not repeated as its reading grows older.
    if (!Plot->CursorReading())
        DescribePlot();
}

void TTrendWindow::FitToSignal(const TTrendStatistics &statistics) {
    // Without readings the axis stays as it is.
    if (const auto extent = SignalExtent(statistics))
        Plot->SetVoltRange(NextFittedRange(Plot->ShownVoltRange(), extent->first, extent->second));
}

void TTrendWindow::DescribePlot() {
    const QString readout = Plot->CursorText();
    const QString description = readout.isEmpty() ? StatisticsDescription : readout;
    // A screen reader hears of a new description each time it is set: only when it differs.
    if (Plot->accessibleDescription() != description)
        Plot->setAccessibleDescription(description);
}

void TTrendWindow::SetScale(TVoltScale scale) {
    Scale = scale;
    (scale == TVoltScale::FullRange ? Actions.FullRange : Actions.FitToSignal)->setChecked(true);
    if (scale == TVoltScale::FullRange)
        Plot->SetVoltRange(FullVoltRange);
    else
        ShowWhatIsShown(); // paused too: the axis fits what the plot holds
}

void TTrendWindow::SetSpan(TTrendSpan span) {
    Actions.Spans[static_cast<std::size_t>(span)]->setChecked(true);
    if (span == Plot->ShownSpan())
        return;
    Plot->SetSpan(span);
    // Paused, the plot shows the new span up to the same moment, and the statistics follow.
    ShowWhatIsShown();
}

void TTrendWindow::keyPressEvent(QKeyEvent *event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TTrendWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    Refresh(); // readings came while it was closed
}

void TTrendWindow::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        IdleRefresh->stop();
        SetPaused(false); // opened again, it shows now
    }
}

void TTrendWindow::SetPaused(bool paused) {
    Actions.Pause->setChecked(paused);
    if (paused == Paused)
        return;
    Paused = paused;
    Plot->SetHeld(paused);
    setWindowTitle(paused ? Caption + QStringLiteral(" \u2014 Paused") : Caption);
    if (!paused)
        Refresh(); // jumps to now
}

void TTrendWindow::SavePicture() {
    SavePictureWithDialog(this, QStringLiteral("adcview-trend"),
                          [this](const QString &path) { return SavePictureTo(path); });
}

bool TTrendWindow::SavePictureTo(const QString &path) {
    return SavePictureOrSay(
        this, *Plot, [this](QPainter &painter) { Plot->PaintPicture(painter); }, Caption, path);
}
