#include "TrendWindow.h"

#include "MainUnit/DecimalSeparator.h"
#include "TrendPlot.h"
#include "TrendStatistics.h"
#include "core/Volts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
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

// The widest lines a channel's statistics can be: without readings, and with every figure at the
// top of the range (the fonts' digits are all as wide as each other; the separator may not be).
QStringList WidestStatisticsLines(int channel, QChar separator) {
    TChannelStatistics top;
    top.readings = 1;
    top.minimum = top.maximum = TenthMicrovolts(0xFFFF);
    top.total = top.maximum;
    return {StatisticsText(channel, TChannelStatistics{}, separator),
            StatisticsText(channel, top, separator)};
}
} // namespace

TTrendWindow::TTrendWindow(const TTrendHistory &history, QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Window), History(history) {
    setObjectName(QStringLiteral("TrendWindow"));
    setWindowTitle(QStringLiteral("Trend"));
    Plot = new TTrendPlot(history, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Plot, 1);
    for (std::size_t channel = 0; channel < StatisticsLabels.size(); ++channel) {
        StatisticsLabels[channel] = new TTrendStatisticsLabel(this);
        StatisticsLabels[channel]->setObjectName(QStringLiteral("Ch%1Statistics").arg(channel));
        // Only as wide as its widest line: a new text repaints (and sends to the window system)
        // that much, not the window's width.
        layout->addWidget(StatisticsLabels[channel], 0, Qt::AlignLeft);
    }
    IdleRefresh = new QTimer(this);
    IdleRefresh->setInterval(IdleRefreshInterval);
    connect(IdleRefresh, &QTimer::timeout, this, &TTrendWindow::Refresh);
    resize(640, 320);
    Refresh();
}

void TTrendWindow::Refresh() {
    Plot->ShowUntil(SteadyNowNs());
    const TTrendStatistics statistics =
        StatisticsFrom(History, History.FirstFrom(Plot->ShownFrom()));
    const QChar separator = CurrentDecimalSeparator();
    QStringList lines;
    for (std::size_t channel = 0; channel < StatisticsLabels.size(); ++channel) {
        const int number = static_cast<int>(channel);
        if (separator != LinesFittedTo)
            StatisticsLabels[channel]->SetWidestLines(WidestStatisticsLines(number, separator));
        lines << StatisticsText(number, statistics[channel], separator);
        SetTextIfChanged(StatisticsLabels[channel], lines.back());
    }
    LinesFittedTo = separator;
    // A screen reader hears of a new description each time it is set: only when it differs.
    const QString description = lines.join(QStringLiteral("; "));
    if (Plot->accessibleDescription() != description)
        Plot->setAccessibleDescription(description);
    if (IdleRefresh && isVisible())
        IdleRefresh->start(); // restarted by every refresh: it fires only while readings pause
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
    if (!event->spontaneous())
        IdleRefresh->stop();
}
