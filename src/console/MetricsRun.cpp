/*
 * Runs an unattended log with a metrics server beside it. RunLogWithMetrics builds one
 * TMetricsState, starts a TServing on it and then passes the same state to RunLog as its observer,
 * so the run and the server share that object. On Windows the server is linked in; elsewhere
 * TServing loads a module at run time and works through its start and stop functions. The run
 * begins only once the server has started.
 */
#include "MetricsRun.h"

#include "ExitStatus.h"
#include "LogRun.h"
#include "metrics/MetricsState.h"
#ifdef _WIN32
#include "metrics/MetricsServer.h"
#else
#include "metrics/MetricsModule.h"
#include "platform/ModuleLoading.h"
#endif

namespace {
TDeviceLabels LabelsOf(const TDeviceChoice &choice) {
    TDeviceLabels labels;
    // AutoDeviceIndex is a marker and not a slot number, so it becomes a word. choice.device must
    // be set before this is called.
    labels.slot = *choice.device == AutoDeviceIndex ? QStringLiteral("auto")
                                                    : QString::number(*choice.device);
    labels.productId =
        QStringLiteral("0x%1").arg(choice.finding.productId, 4, 16, QLatin1Char('0'));
    labels.device = SlotFindingText(choice.finding);
    labels.version = QStringLiteral(ADCVIEW_VERSION);
    return labels;
}

#ifdef _WIN32
// Linked in: the server's code is paged in only when it runs.
class TServing {
  public:
    explicit TServing(const TMetricsState &state) : server(state) {}
    bool Start(const TListenAddress &address, QString *reason) {
        return server.Start(address, reason);
    }

  private:
    TMetricsServer server;
};
#else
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
    // Looked up only once start is found, so that reason keeps the first failure. Without start,
    // stop stays null too, and the one test below covers both.
    if (module.start)
        module.stop = reinterpret_cast<TStopMetricsServer>(
            ModuleFunction(name, MetricsModuleFolders(), StopMetricsServerName, reason));
    if (!module.stop)
        return std::nullopt;
    return module;
}
// The server from its module, stopped when this goes.
class TServing {
  public:
    explicit TServing(const TMetricsState &runState) : state(runState) {}
    ~TServing() {
        // server is non-null only after module->start returned it, so module is set whenever this
        // call is reached.
        if (server)
            module->stop(server);
    }
    // A copy would hold the same server pointer and stop it a second time.
    TServing(const TServing &) = delete;
    TServing &operator=(const TServing &) = delete;

    bool Start(const TListenAddress &address, QString *reason) {
        module = LoadMetricsModule(reason);
        // The loader's own reason is read into the longer message before the assignment replaces
        // it.
        if (!module) {
            *reason = QStringLiteral("--metrics: cannot load %1: %2")
                          .arg(QLatin1String(MetricsModuleName), *reason);
            return false;
        }
        server = module->start(&state, &address, reason);
        return server != nullptr;
    }

  private:
    // Held by reference and handed to the module by address: it must outlive this object.
    const TMetricsState &state;
    std::optional<TMetricsModule> module;
    TMetricsServer *server = nullptr;
};
#endif
} // namespace

int RunLogWithMetrics(const TLogOptions &options, const TDeviceChoice &choice, TLogReport &report) {
    // Declared before serving, because locals are destroyed in reverse order: the server goes
    // first, then the state it refers to.
    TMetricsState state(LabelsOf(choice));
    TServing serving(state);
    QString reason;
    if (!serving.Start(*options.metrics, &reason)) {
        report.Line(reason);
        return ExitOsError;
    }
    report.Line(QStringLiteral("metrics at http://%1/metrics").arg(options.metrics->Text()));
    return RunLog(options, *choice.device, choice.text, report, &state);
}
