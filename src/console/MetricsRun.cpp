#include "MetricsRun.h"

#include "ExitStatus.h"
#include "LogRun.h"
#include "metrics/MetricsServer.h"
#include "metrics/MetricsState.h"

namespace {
TDeviceLabels LabelsOf(const TDeviceChoice &choice) {
    TDeviceLabels labels;
    labels.slot = *choice.device == AutoDeviceIndex ? QStringLiteral("auto")
                                                    : QString::number(*choice.device);
    labels.productId =
        QStringLiteral("0x%1").arg(choice.finding.productId, 4, 16, QLatin1Char('0'));
    labels.device = SlotFindingText(choice.finding);
    labels.version = QStringLiteral(ADCVIEW_VERSION);
    return labels;
}

} // namespace

int RunLogWithMetrics(const TLogOptions &options, const TDeviceChoice &choice, TLogReport &report) {
    TMetricsState state(LabelsOf(choice));
    TMetricsServer server(state);
    QString reason;
    if (!server.Start(*options.metrics, &reason)) {
        report.Line(reason);
        return ExitOsError;
    }
    report.Line(QStringLiteral("metrics at http://%1/metrics").arg(options.metrics->Text()));
    return RunLog(options, *choice.device, choice.text, report, &state);
}
