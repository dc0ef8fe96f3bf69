// Actions as the windows' context menus and tool rows hold them: a text with its mnemonic, a short
// text for a tool button, keys, and a tooltip that names the first key.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;
class QWidget;

// An action's text without its mnemonic and ellipsis: what a tooltip or screen reader says.
QString PlainActionText(const QString &text);

// An action owned by `window`; shortText is the tool button's (the text without its mnemonic and
// ellipsis where empty).
QAction *MakeMenuAction(QWidget *window, const QString &text, const QString &shortText,
                        const QList<QKeySequence> &shortcuts, bool checkable);

// A separator for a widget's list of actions.
QAction *MenuSeparator(QWidget *window);
