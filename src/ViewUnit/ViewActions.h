// The viewer's actions, each with its key: put on the plot (so their keys work while the window
// is active) and in the plot's context menu, made once and kept.
#pragma once

class QAction;
class QMenu;
class QWidget;

struct TViewActions {
    QAction *Open = nullptr;
    QAction *WholeRecording = nullptr;
    QAction *ZoomIn = nullptr;
    QAction *ZoomOut = nullptr;
    QAction *FitToSignal = nullptr; // these two checked one at a time
    QAction *FullRange = nullptr;
    QAction *Follow = nullptr; // checked while following
    QAction *SavePicture = nullptr;
    QAction *ExportShownSpan = nullptr;
    QAction *Quit = nullptr;
    QMenu *PlotMenu = nullptr;
};

// Actions owned by `window`, on `plot` and in its context menu; the full range checked.
TViewActions MakeViewActions(QWidget *window, QWidget *plot);

// Whether the actions that need a loaded recording can be chosen.
void EnableRecordingActions(const TViewActions &actions, bool loaded);
