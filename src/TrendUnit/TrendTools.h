// The trend window's tools as actions, each with its shortcut and accessible name: the vertical
// scale, the time span, pause, saving the picture, and showing the tool row. They sit in the
// plot's context menu and in a tool row that stays hidden until the user asks for it, so that
// the window opens as it always has.
#pragma once

#include <QList>
#include <array>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

struct TTrendActions {
    QAction *FullRange = nullptr; // these two checked one at a time
    QAction *FitToSignal = nullptr;
    std::array<QAction *, 3> Spans{}; // 10 s, 1 min, 10 min: one checked
    QAction *Pause = nullptr;         // checked while paused
    QAction *SavePicture = nullptr;
    QAction *ShowTools = nullptr; // checked while the tool row shows
    QMenu *PlotMenu = nullptr;    // the plot's context menu, made once and kept
};

// Actions owned by `window`, put on `plot` (which makes their shortcuts work while the window is
// active) and in its context menu; the full range and the minute checked.
TTrendActions MakeTrendActions(QWidget *window, QWidget *plot);
// The tool row of every action but its own switch, hidden.
QToolBar *MakeTrendToolRow(const TTrendActions &actions, QWidget *parent);
