#include "MetricsRun.h"

#include "ExitStatus.h"
#include "LogRun.h"
#include "metrics/MetricsModule.h"
#include "metrics/MetricsState.h"
#include "platform/ModuleLoading.h"

#include <QCoreApplication>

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

struct TMetricsModule {
    TStartMetricsServer start = nullptr;
    TStopMetricsServer stop = nullptr;
};

// Where the module is from the program: beside the device library's stand-in in the build
// folder, and in the private library folder when installed.
QStringList MetricsModuleFolders() {
    return {QStringLiteral("lib/adcview"), QStringLiteral(ADCVIEW_PRIVATE_LIBDIR_FROM_BIN)};
}

std::optional<TMetricsModule> LoadMetricsModule(QString *reason) {
    const QString name = QLatin1String(MetricsModuleName);
    TMetricsModule module;
    module.start = reinterpret_cast<TStartMetricsServer>(
        ModuleFunction(name, MetricsModuleFolders(), StartMetricsServerName, reason));
    if (module.start)
        module.stop = reinterpret_cast<TStopMetricsServer>(
            ModuleFunction(name, MetricsModuleFolders(), StopMetricsServerName, reason));
    if (!module.stop)
        return std::nullopt;
    return module;
}
} // namespace

int RunLogWithMetrics(const TLogOptions &options, const TDeviceChoice &choice, TLogReport &report) {
    QString reason;
    const std::optional<TMetricsModule> module = LoadMetricsModule(&reason);
    if (!module) {
        report.Line(QStringLiteral("--metrics: cannot load %1: %2")
                        .arg(QLatin1String(MetricsModuleName), reason));
        return ExitOsError;
    }
    // Qt's event loops, the server thread's too, need the application object; without
    // --metrics the logger makes none.
    int argc = 1;
    char name[] = "adcview-log";
    char *argv[] = {name, nullptr};
    const QCoreApplication application(argc, argv);
    TMetricsState state(LabelsOf(choice));
    TMetricsServer *server = module->start(&state, &*options.metrics, &reason);
    if (!server) {
        report.Line(reason);
        return ExitOsError;
    }
    report.Line(QStringLiteral("metrics at http://%1/metrics").arg(options.metrics->Text()));
    const int status = RunLog(options, *choice.device, choice.text, report, &state);
    module->stop(server);
    return status;
}
