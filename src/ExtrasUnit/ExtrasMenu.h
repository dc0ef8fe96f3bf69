// The main window's context menu: the way to the extras (the trend window, recording to a file)
// and to the recording viewer.
// Opened by a right-click anywhere in the window, or by the Menu key or Shift+F10 wherever the
// focus is; Enter and Escape keep their meaning in the window. Built the first time it opens.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QAction;
class QMenu;
class QWidget;
class TContextMenu;

// What the menu's items do and show; the menu holds no state of its own.
struct TExtrasActions {
    std::function<bool()> trendOpen;
    std::function<void(bool open)> setTrendOpen;
    std::function<bool()> recording;
    std::function<void()> startRecording;
    std::function<void()> stopRecording;
    std::function<void()> openRecording;
};

class TExtrasMenu : public QObject {
    Q_OBJECT

  public:
    TExtrasMenu(QWidget *mainWindow, TExtrasActions actions);

    // Null until the menu first opens.
    QMenu *Menu() const { return menu; }
    // Opens the menu at a point of the screen as a right-click there does, its items showing the
    // extras' state now.
    void Popup(const QPoint &globalPos);

  private:
    // The menu made the first time, its items showing the extras' state now.
    QMenu *MenuNow();
    void Build();
    // Where a menu opened from the keyboard goes: over the focused control, else the window.
    QPoint KeyboardPopupPosition() const;

    QWidget *mainWindow;
    TExtrasActions actions;
    QMenu *menu = nullptr;
    QAction *trendAction = nullptr;
    QAction *recordAction = nullptr;
    QAction *stopRecordingAction = nullptr;
    QAction *openRecordingAction = nullptr;
    TContextMenu *opener = nullptr;
};
