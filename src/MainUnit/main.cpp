// adcview: finds one data-acquisition device and shows two of its analogue channels.

#include "DecimalSeparator.h"
#include "MainUnit.h"
#include "RegionalSettings.h"
#include "forms/Termination.h"
#include "platform/WindowSystemStart.h"

#include <QApplication>
#include <QTimer>
#include <memory>

int main(int, char **argv) {
    // The program takes no command line: Qt is handed the program name only.
    char programName[] = "adcview";
    int qtArgc = 1;
    char *qtArgv[] = {argv && argv[0] ? argv[0] : programName, nullptr};
    // Without shared-memory images on X11: each repaint of the rows would otherwise first wait
    // for the X server to finish reading the last one, a round trip through Qt's reader thread
    // at every reading that costs more than sending so small a window's pixels over the socket.
    // A value the user set stays theirs.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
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
        MainForm.show();
        QApplication::exec();
    }
    return 0;
}
