// adcview: finds one data-acquisition device and shows two of its analogue channels.

#include "DecimalSeparator.h"
#include "ExtrasUnit/Extras.h"
#include "MainUnit.h"
#include "RegionalSettings.h"
#include "forms/AfterFirstExpose.h"
#include "forms/Termination.h"
#include "platform/Platform.h"
#include "platform/WindowSystemStart.h"

#include <QApplication>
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
    std::unique_ptr<RegionalSettingsWatcher> regionalSettings;

    TMainForm MainForm;
    if (!TerminateRequested()) {
        // The context menu's trend window and recording; nothing shows until the user asks.
        TExtras extras(&MainForm);
        MainForm.show();
        // Listening for changed settings (a session bus connection, on Linux) starts once the
        // window is on the screen: it neither delays nor competes with the first picture.
        RunAfterFirstExpose(&MainForm, [&regionalSettings] {
            regionalSettings = std::make_unique<RegionalSettingsWatcher>();
        });
        QApplication::exec();
    }
    return 0;
}
