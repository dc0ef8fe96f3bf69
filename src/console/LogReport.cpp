/*
 * Writes messages and a redrawn status line to standard error. Both use the terminal's current
 * line, so Line clears the status before it writes, and statusShown records whether there is one
 * to clear. After that the next Progress call draws at once, without waiting for the redraw
 * interval.
 */
#include "LogReport.h"

#include "TimeSpans.h"
#include "core/Volts.h"

#include <cstdio>

namespace {
constexpr std::int64_t RedrawIntervalNs = 250'000'000;

void WriteError(const QString &text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}
} // namespace

QString StatusText(const TProgress &progress) {
    QString text =
        QStringLiteral("%1 rows, %2 failed | ").arg(progress.rows).arg(progress.failedScans);
    // Tested first, because before the first row last holds no reading.
    if (progress.rows == 0)
        text += QStringLiteral("no reading yet");
    else if (progress.last.error != 0)
        text += QStringLiteral("scan error %1").arg(progress.last.error);
    else
        for (int channel = 0; channel < ChannelCount; ++channel) {
            const std::uint16_t count = progress.last.counts[static_cast<std::size_t>(channel)];
            // The value is in tenths of a microvolt, so seven decimals show it in full: 20480000
            // reads 2.0480000 V.
            text += QStringLiteral("%1ch%2 %3 V")
                        .arg(channel == 0 ? QString() : QStringLiteral("  "))
                        .arg(channel)
                        .arg(FixedVolts(TenthMicrovolts(count), 7, QLatin1Char('.')));
        }
    text += QStringLiteral(" | ") + ClockText(progress.elapsedMs);
    if (progress.leftMs)
        text += QStringLiteral(" | ") + ClockText(*progress.leftMs) + QStringLiteral(" left");
    return text;
}

TLogReport::TLogReport(bool onTerminal) : terminal(onTerminal) {}

void TLogReport::Line(const QString &text) {
    ClearStatus();
    WriteError(QStringLiteral("adcview-log: ") + text + QLatin1Char('\n'));
}

void TLogReport::Progress(const TProgress &progress, std::int64_t nowNs) {
    // A status already shown is redrawn at most every 250 ms; with 10 ms between scans, about one
    // call in 25 draws.
    if (!terminal || (statusShown && nowNs - lastDrawnNs < RedrawIntervalNs))
        return;
    lastDrawnNs = nowNs;
    statusShown = true;
    // Back to the line's start, the text, the rest of the old text erased.
    WriteError(QLatin1Char('\r') + StatusText(progress) + QStringLiteral("\x1b[K"));
}

void TLogReport::ClearStatus() {
    // Off a terminal no status is ever shown, so the escape sequence does not end up in redirected
    // output.
    if (!statusShown)
        return;
    statusShown = false;
    WriteError(QStringLiteral("\r\x1b[K"));
}
