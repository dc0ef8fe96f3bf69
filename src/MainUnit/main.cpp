// adcview: finds one data-acquisition device and shows two of its analogue channels.

#include "MainUnit.h"
#include "forms/Termination.h"

#include <QApplication>

int main(int, char **argv) {
    // The program takes no command line: Qt is handed the program name only.
    char programName[] = "adcview";
    int qtArgc = 1;
    char *qtArgv[] = {argv && argv[0] ? argv[0] : programName, nullptr};
    QApplication application(qtArgc, qtArgv);

    TMainForm MainForm;
    if (!TerminateRequested()) {
        MainForm.show();
        QApplication::exec();
    }
    return 0;
}
