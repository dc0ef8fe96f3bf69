// adcview-log: logs a device's readings to a CSV file unattended, with no window and no display.

#include "DeviceChoice.h"
#include "ExitStatus.h"
#include "LogOptions.h"
#include "LogReport.h"
#include "LogRun.h"
#include "MetricsRun.h"
#include "core/Acquisition.h"
#include "platform/CommandLine.h"
#include "platform/StandardStreams.h"
#include "platform/StopRequests.h"

#include <QStringList>
#include <cstdio>

namespace {
// Writes the text in the system's local encoding and flushes it at once.
void Print(const QString &text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[]) {
    const QStringList arguments = CommandLineArguments(argc, argv);
    TakeClosedPipesAsWriteErrors();

    TLogReport report(StandardErrorIsTerminal());
    const TOptionsParse parse = ParseLogOptions(arguments);
    // Tested before the options are used: a command line with an error ends here, even if it also
    // asks for help.
    if (!parse.error.isEmpty()) {
        report.Line(parse.error + QStringLiteral(" (see adcview-log --help)"));
        return ExitUsage;
    }
    const TLogOptions &options = parse.options;
    // Help, version and list are answered in this order, the first one winning, and each ends the
    // program before a device is chosen.
    if (options.help) {
        Print(UsageText());
        return ExitDone;
    }
    if (options.version) {
        Print(QStringLiteral("adcview-log " ADCVIEW_VERSION "\n"));
        return ExitDone;
    }
    if (options.list) {
        Print(DeviceListLines().join(QLatin1Char('\n')) + QLatin1Char('\n'));
        return ExitDone;
    }
    const TDeviceChoice choice = ChooseDevice(options.slot);
    // Without a device, choice.text is the message to report; with one, it is the device text
    // handed to the run.
    if (!choice.device) {
        report.Line(choice.text);
        return ExitUnavailable;
    }
    // Done ahead of the branch below, so that both kinds of run start with the range set and stop
    // requests already caught.
    SetBoardRange(*choice.device);
    CatchStopRequests();
    if (options.metrics)
        return RunLogWithMetrics(options, choice, report);
    return RunLog(options, *choice.device, choice.text, report);
}
