#include "ExtrasMenu.h"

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

TExtrasMenu::TExtrasMenu(QWidget *mainWindow_, TExtrasActions actions_)
    : QObject(mainWindow_), mainWindow(mainWindow_), actions(std::move(actions_)) {
    mainWindow->installEventFilter(this);
}

void TExtrasMenu::Build() {
    menu = new QMenu(mainWindow);
    menu->setObjectName(QStringLiteral("ExtrasMenu"));
    // Plain texts: no mnemonic, so the menu adds no key of its own.
    trendAction = menu->addAction(QStringLiteral("Trend"));
    trendAction->setObjectName(QStringLiteral("TrendAction"));
    trendAction->setCheckable(true);
    recordAction = menu->addAction(QStringLiteral("Record to File..."));
    recordAction->setObjectName(QStringLiteral("RecordAction"));
    stopRecordingAction = menu->addAction(QStringLiteral("Stop Recording"));
    stopRecordingAction->setObjectName(QStringLiteral("StopRecordingAction"));

    // triggered, not toggled: the item follows the window's state, which only the window changes.
    connect(trendAction, &QAction::triggered, this, [this](bool checked) {
        if (actions.setTrendOpen)
            actions.setTrendOpen(checked);
    });
    // Queued: the save dialog opens after the menu has closed, not inside its event handling.
    connect(recordAction, &QAction::triggered, this, [this] {
        if (actions.startRecording)
            QMetaObject::invokeMethod(this, actions.startRecording, Qt::QueuedConnection);
    });
    connect(stopRecordingAction, &QAction::triggered, this, [this] {
        if (actions.stopRecording)
            actions.stopRecording();
    });
}

void TExtrasMenu::Popup(const QPoint &globalPos) {
    if (!menu)
        Build();
    const bool recording = actions.recording && actions.recording();
    trendAction->setChecked(actions.trendOpen && actions.trendOpen());
    recordAction->setVisible(!recording);
    stopRecordingAction->setVisible(recording);
    menu->popup(globalPos);
}

QPoint TExtrasMenu::KeyboardPopupPosition() const {
    const QWidget *focused = mainWindow->focusWidget();
    const QWidget *anchor = focused && mainWindow->isAncestorOf(focused) ? focused : mainWindow;
    return anchor->mapToGlobal(anchor->rect().center());
}

// Key presses reach the window from the focused button, which has no use for these keys. Some
// platforms also send a context-menu event of their own for the same key; one arriving while the
// menu is already open is dropped, so the key opens the menu once.
bool TExtrasMenu::eventFilter(QObject *watched, QEvent *event) {
    if (watched != mainWindow)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!IsContextMenuKey(key->key(), key->modifiers()))
            return false;
        Popup(KeyboardPopupPosition());
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        const auto *request = static_cast<QContextMenuEvent *>(event);
        if (menu && menu->isVisible())
            return true;
        Popup(request->reason() == QContextMenuEvent::Mouse ? request->globalPos()
                                                            : KeyboardPopupPosition());
        return true;
    }
    return false;
}
