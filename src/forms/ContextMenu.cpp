#include "ContextMenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

bool IsContextMenuKey(int key, Qt::KeyboardModifiers modifiers) {
    modifiers &= ~Qt::KeypadModifier;
    return (key == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

QAction *FirstChoosableItem(const QList<QAction *> &items) {
    for (QAction *item : items)
        if (item->isVisible() && item->isEnabled() && !item->isSeparator())
            return item;
    return nullptr;
}

TContextMenu::TContextMenu(QWidget *owner_, std::function<QMenu *()> menuNow_,
                           std::function<QPoint()> keyboardPosition_)
    : QObject(owner_), owner(owner_), menuNow(std::move(menuNow_)),
      keyboardPosition(std::move(keyboardPosition_)) {
    owner->installEventFilter(this);
}

void TContextMenu::Open(const QPoint &globalPos, TMenuOpening opening) {
    QMenu *menu = menuNow();
    opened = menu;
    menu->popup(globalPos);
    // After popup(): the menu is placed where the pointer would have put it, and shown.
    if (opening == TMenuOpening::Keyboard)
        menu->setActiveAction(FirstChoosableItem(menu->actions()));
}

// Key presses reach the owner from the focused control inside it, which has no use for these
// keys. Some platforms also send a context-menu event of their own for the same key; one arriving
// while the menu is already open is dropped, so the key opens the menu once.
bool TContextMenu::eventFilter(QObject *watched, QEvent *event) {
    if (watched != owner)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!IsContextMenuKey(key->key(), key->modifiers()))
            return false;
        Open(keyboardPosition(), TMenuOpening::Keyboard);
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        const auto *request = static_cast<QContextMenuEvent *>(event);
        if (opened && opened->isVisible())
            return true;
        if (request->reason() == QContextMenuEvent::Mouse)
            Open(request->globalPos(), TMenuOpening::Pointer);
        else
            Open(keyboardPosition(), TMenuOpening::Keyboard);
        return true;
    }
    return false;
}
