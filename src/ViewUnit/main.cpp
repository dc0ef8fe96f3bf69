// adcview-view: shows recordings of adcview and adcview-log. `adcview-view [FILE...]`

#include "MainUnit/DecimalSeparator.h"
#include "ViewWindow.h"
#include "forms/FormLook.h"
#include "platform/CommandLine.h"
#include "platform/Platform.h"
#include "platform/WindowSystemStart.h"

#include <QApplication>

int main(int argc, char **argv) {
    // The files are the program's own arguments: Qt is handed the program name only, so that a
    // file named like one of Qt's options is opened, not taken.
    const QStringList files = CommandLineArguments(argc, argv);
    char programName[] = "adcview-view";
    int qtArgc = 1;
    char *qtArgv[] = {argv && argv[0] ? argv[0] : programName, nullptr};
    PreparePlatform();
    WindowSystemStart windowSystem("adcview-view");
    QApplication application(qtArgc, qtArgv);
    windowSystem.opened();
    ReadDecimalSeparator();

    TViewWindow window;
    CentreOnScreen(&window);
    window.show();
    KeepInsideWorkAreaOnceExposed(&window);
    window.OpenFiles(files);
    return QApplication::exec();
}
