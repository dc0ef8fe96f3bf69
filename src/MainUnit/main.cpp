// adcview: finds one data-acquisition device and shows two of its analogue channels.

#include "DecimalSeparator.h"
#include "ExtrasUnit/ExtrasMenu.h"
#include "MainUnit.h"
#include "RecordUnit/Recording.h"
#include "RegionalSettings.h"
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
    // The recording is made when the menu first asks for it, and ends before the window goes.
    std::unique_ptr<TRecording> recording;
    TExtrasActions extras;
    extras.recording = [&recording] {
        return recording && recording->IsRecording();
    };
    extras.startRecording = [&recording, &MainForm] {
        if (!recording)
            recording = std::make_unique<TRecording>(&MainForm);
        recording->StartWithDialog();
    };
    extras.stopRecording = [&recording] {
        if (recording)
            recording->Stop();
    };
    new TExtrasMenu(&MainForm, std::move(extras)); // the window owns it
    if (!TerminateRequested()) {
        MainForm.show();
        QApplication::exec();
    }
    return 0;
}
