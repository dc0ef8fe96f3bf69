/*
 * Builds the trend window's actions, the plot's context menu and the tool row from one set of
 * QAction objects, so a check mark or a trigger is shared by menu, button and shortcut.
 * MakeTrendActions must run first, as the row is filled from the struct it returns. Nothing is
 * connected to a handler here: the window does that with the returned pointers.
 */
#include "TrendTools.h"

#include "forms/ContextMenu.h"
#include "forms/MenuActions.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

TTrendActions MakeTrendActions(QWidget *window, QWidget *plot) {
    using Keys = QList<QKeySequence>;
    TTrendActions actions;
    actions.FullRange =
        MakeMenuAction(window, QStringLiteral("&Full Range"), QStringLiteral("Full range"),
                       Keys{QKeySequence(Qt::CTRL | Qt::Key_R)}, true);
    actions.FitToSignal =
        MakeMenuAction(window, QStringLiteral("Fit to &Signal"), QStringLiteral("Fit to signal"),
                       Keys{QKeySequence(Qt::CTRL | Qt::Key_F)}, true);
    // An action group is exclusive by default: checking one scale unchecks the other, so callers
    // set only the one they want.
    auto *scales = new QActionGroup(window);
    scales->addAction(actions.FullRange);
    scales->addAction(actions.FitToSignal);
    // setChecked emits toggled but not triggered, so code that reacts to triggered can call it
    // without setting itself off again.
    actions.FullRange->setChecked(true);

    // The order must stay that of TTrendSpan's enumerators: TTrendWindow::SetSpan uses the
    // enumerator's value as the index into this array.
    actions.Spans = {
        MakeMenuAction(window, QStringLiteral("Last &10 Seconds"), QStringLiteral("10 s"),
                       Keys{QKeySequence(Qt::CTRL | Qt::Key_1)}, true),
        MakeMenuAction(window, QStringLiteral("Last &Minute"), QStringLiteral("1 min"),
                       Keys{QKeySequence(Qt::CTRL | Qt::Key_2)}, true),
        MakeMenuAction(window, QStringLiteral("Last 10 M&inutes"), QStringLiteral("10 min"),
                       Keys{QKeySequence(Qt::CTRL | Qt::Key_3)}, true)};
    auto *spans = new QActionGroup(window);
    for (QAction *span : actions.Spans)
        spans->addAction(span);
    actions.Spans[1]->setChecked(true);

    actions.Pause =
        MakeMenuAction(window, QStringLiteral("&Pause"), QStringLiteral("Pause"),
                       Keys{QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::Key_Pause)}, true);
    actions.SavePicture =
        MakeMenuAction(window, QStringLiteral("Save Pi&cture\u2026"), QStringLiteral("Save\u2026"),
                       Keys{QKeySequence(Qt::CTRL | Qt::Key_S)}, false);
    actions.ShowTools =
        MakeMenuAction(window, QStringLiteral("Show &Tools"), QStringLiteral("Tools"),
                       Keys{QKeySequence(Qt::CTRL | Qt::Key_T)}, true);

    // The order of these calls is the order of the menu, which copies the plot's list below.
    plot->addActions({actions.FullRange, actions.FitToSignal, MenuSeparator(window)});
    plot->addActions({actions.Spans[0], actions.Spans[1], actions.Spans[2], MenuSeparator(window)});
    plot->addActions(
        {actions.Pause, actions.SavePicture, MenuSeparator(window), actions.ShowTools});
    // One menu for every opening: a menu made anew each time is lost to a screen reader after
    // the first.
    actions.PlotMenu = new QMenu(plot);
    actions.PlotMenu->setObjectName(QStringLiteral("TrendPlotMenu"));
    // Copies the list as it stands now, so it has to follow the addActions calls above; an action
    // put on the plot later would not appear in the menu.
    actions.PlotMenu->addActions(plot->actions());
    // From the keyboard, where Qt puts a widget's own context menu: its input cursor's middle.
    new TContextMenu(
        plot, [menu = actions.PlotMenu] { return menu; },
        [plot] {
            // The rectangle is in the plot's own coordinates, while a menu opens at a screen
            // position.
            return plot->mapToGlobal(
                plot->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
        });
    return actions;
}

QToolBar *MakeTrendToolRow(const TTrendActions &actions, QWidget *parent) {
    auto *row = new QToolBar(parent);
    row->setObjectName(QStringLiteral("TrendTools"));
    row->setAccessibleName(QStringLiteral("Trend tools"));
    row->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->setFloatable(false);
    row->setMovable(false);
    // A null entry stands for a separator.
    const QList<QAction *> tools{actions.FullRange, actions.FitToSignal, nullptr,
                                 actions.Spans[0],  actions.Spans[1],    actions.Spans[2],
                                 nullptr,           actions.Pause,       actions.SavePicture};
    for (QAction *action : tools) {
        if (!action) {
            row->addSeparator();
            continue;
        }
        // The row makes its button when the action is added, so widgetForAction has something to
        // find only after this.
        row->addAction(action);
        // The button shows the short text; a screen reader says the whole.
        if (QWidget *button = row->widgetForAction(action))
            button->setAccessibleName(PlainActionText(action->text()));
    }
    // Hidden explicitly, or Qt would show the row together with its parent. The window ties
    // ShowTools to its visibility, and that action is not checked above.
    row->hide();
    return row;
}
