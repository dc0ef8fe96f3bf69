#include "ExtrasMenu.h"

#include "forms/ContextMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

TExtrasMenu::TExtrasMenu(QWidget *mainWindow_, TExtrasActions actions_)
    : QObject(mainWindow_), mainWindow(mainWindow_), actions(std::move(actions_)) {
    opener = new TContextMenu(
        mainWindow, [this] { return MenuNow(); }, [this] { return KeyboardPopupPosition(); });
    opener->setParent(this); // gone with the menu it asks for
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
    openRecordingAction = menu->addAction(QStringLiteral("Open Recording..."));
    openRecordingAction->setObjectName(QStringLiteral("OpenRecordingAction"));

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
    // Queued, as the save dialog: the open dialog comes after the menu has closed.
    connect(openRecordingAction, &QAction::triggered, this, [this] {
        if (actions.openRecording)
            QMetaObject::invokeMethod(this, actions.openRecording, Qt::QueuedConnection);
    });
}

QMenu *TExtrasMenu::MenuNow() {
    if (!menu)
        Build();
    const bool recording = actions.recording && actions.recording();
    trendAction->setChecked(actions.trendOpen && actions.trendOpen());
    recordAction->setVisible(!recording);
    stopRecordingAction->setVisible(recording);
    return menu;
}

void TExtrasMenu::Popup(const QPoint &globalPos) {
    opener->Open(globalPos, TMenuOpening::Pointer);
}

QPoint TExtrasMenu::KeyboardPopupPosition() const {
    const QWidget *focused = mainWindow->focusWidget();
    const QWidget *anchor = focused && mainWindow->isAncestorOf(focused) ? focused : mainWindow;
    return anchor->mapToGlobal(anchor->rect().center());
}
