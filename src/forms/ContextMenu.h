// A context menu made once and kept, opened on its widget by a right-click, or by the Menu key or
// Shift+F10 while the focus is in it. Opened from the keyboard, its first item that can be chosen
// is active, so that Enter chooses it, as on the desktops; opened by the pointer, none is. Being
// the same menu at every opening, it reads the same to a screen reader every time.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class QPoint;
class QWidget;

enum class TMenuOpening { Pointer, Keyboard };

// The keys that open a context menu: the Menu key, and Shift+F10, each with no other modifier.
bool IsContextMenuKey(int key, Qt::KeyboardModifiers modifiers);

// The item a menu opened from the keyboard starts on: the first visible, enabled item that is no
// separator; null when there is none.
QAction *FirstChoosableItem(const QList<QAction *> &items);

class TContextMenu : public QObject {
    Q_OBJECT

  public:
    // menuNow: the menu as it is to show now (made the first time, its items brought up to date).
    // keyboardPosition: where on the screen a menu opened from the keyboard goes.
    TContextMenu(QWidget *owner, std::function<QMenu *()> menuNow,
                 std::function<QPoint()> keyboardPosition);

    void Open(const QPoint &globalPos, TMenuOpening opening);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QWidget *owner;
    std::function<QMenu *()> menuNow;
    std::function<QPoint()> keyboardPosition;
    QPointer<QMenu> opened; // the menu last opened
};
