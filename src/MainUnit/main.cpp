// adcview: finds one data-acquisition device and shows two of its analogue channels.

#include "DecimalSeparator.h"
#include "ExtrasUnit/ExtrasMenu.h"
#include "MainUnit.h"
#include "RegionalSettings.h"
#include "TrendUnit/Trend.h"
#include "forms/Termination.h"
#include "platform/Platform.h"
#include "platform/WindowSystemStart.h"

#include <QApplication>
#include <QTimer>
#include <memory>

int main(int, char **argv) {
    // The program takes no command line: Qt is handed the program name only.
    char programName[] = "adcview";
    int qtArgc = 1;
    char *qtArgv[] = {argv && argv[0] ? argv[0] : programName, nullptr};
    PreparePlatform();
    // Where no window can be opened (no display), one line and status 1, not Qt's abort.
    WindowSystemStart windowSystem;
    QApplication application(qtArgc, qtArgv);
    windowSystem.opened();

    ReadDecimalSeparator();
    // Listening for changed settings starts once the loop runs: it is no part of start-up's cost.
    std::unique_ptr<RegionalSettingsWatcher> regionalSettings;
    QTimer::singleShot(
        0, [&regionalSettings] { regionalSettings = std::make_unique<RegionalSettingsWatcher>(); });

    TMainForm MainForm;
    if (!TerminateRequested()) {
        // The extras, reached through the context menu. The trend keeps its history from here on;
        // its window is built when first opened.
        auto *trend = new TTrend(&MainForm);
        TExtrasActions extras;
        extras.trendOpen = [trend] {
            return trend->IsOpen();
        };
        extras.setTrendOpen = [trend](bool open) {
            trend->SetOpen(open);
        };
        new TExtrasMenu(&MainForm, std::move(extras));
        MainForm.show();
        QApplication::exec();
    }
    return 0;
}
