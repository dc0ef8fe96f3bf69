/*
 * Owns the trend, the recording and the viewer launcher, and wires them to the context menu
 * through callbacks that ask or act on them when the menu is used.
 */
#include "Extras.h"

#include "ExtrasMenu.h"
#include "RecordUnit/Recording.h"
#include "TrendUnit/Trend.h"
#include "ViewerLaunch.h"

TExtras::TExtras(QWidget *mainWindow_)
    : mainWindow(mainWindow_), trend(std::make_unique<TTrend>(mainWindow_)),
      viewerLaunch(std::make_unique<TViewerLaunch>(mainWindow_)) {
    // The callbacks fill TExtrasActions by position, so their order must match its fields. Asking
    // about a recording or stopping it leaves a null recording null; only starting makes one.
    menu = new TExtrasMenu(mainWindow, {[this] { return trend->IsOpen(); },
                                        [this](bool open) { trend->SetOpen(open); },
                                        [this] { return recording && recording->IsRecording(); },
                                        [this] { RecordingMade().StartWithDialog(); },
                                        [this] {
                                            if (recording)
                                                recording->Stop();
                                        },
                                        [this] {
                                            viewerLaunch->OpenWithDialog();
                                        }});
}

// The recording goes first: its file is finished while the window it reports to still stands.
TExtras::~TExtras() {
    recording.reset();
    trend.reset();
}

TRecording &TExtras::RecordingMade() {
    if (!recording)
        recording = std::make_unique<TRecording>(mainWindow);
    return *recording;
}
