/*
 * Builds the actions and separators for menus and tool rows, each a child of the window passed in
 * and deleted with it.
 */
#include "MenuActions.h"

#include <QAction>
#include <QWidget>

QString PlainActionText(const QString &text) {
    // Every ampersand goes, doubled ones too; the ellipsis is the single character U+2026, so
    // three typed dots stay.
    return QString(text).remove(QLatin1Char('&')).remove(QChar(0x2026));
}

QAction *MakeMenuAction(QWidget *window, const QString &text, const QString &shortText,
                        const QList<QKeySequence> &shortcuts, bool checkable) {
    auto *action = new QAction(text, window);
    action->setIconText(shortText.isEmpty() ? PlainActionText(text) : shortText);
    action->setShortcuts(shortcuts);
    action->setCheckable(checkable);
    QString tip = PlainActionText(text);
    // "&Save" with Ctrl+S first gives "Save (Ctrl+S)".
    if (!shortcuts.isEmpty())
        tip += QStringLiteral(" (") + shortcuts.first().toString(QKeySequence::NativeText) +
               QLatin1Char(')');
    action->setToolTip(tip);
    return action;
}

QAction *MenuSeparator(QWidget *window) {
    auto *separator = new QAction(window);
    separator->setSeparator(true);
    return separator;
}
