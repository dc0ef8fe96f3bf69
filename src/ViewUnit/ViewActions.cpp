/*
 * Makes the window's actions once, puts them on the plot in menu order, and builds a lasting
 * context menu from the plot's own list. The window is given two of them as well, for when the
 * plot is hidden. Whoever makes the actions connects them and calls EnableRecordingActions
 * whenever a recording comes or goes.
 */
#include "ViewActions.h"

#include "forms/ContextMenu.h"
#include "forms/MenuActions.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace {
QAction *MakeAction(QWidget *window, const QString &text, const QList<QKeySequence> &shortcuts,
                    bool checkable = false) {
    return MakeMenuAction(window, text, QString(), shortcuts, checkable);
}
} // namespace

TViewActions MakeViewActions(QWidget *window, QWidget *plot) {
    using Keys = QList<QKeySequence>;
    TViewActions actions;
    actions.Open = MakeAction(window, QStringLiteral("&Open\u2026"), Keys{QKeySequence::Open});
    actions.WholeRecording =
        MakeAction(window, QStringLiteral("&Whole Recording"), Keys{QKeySequence(Qt::Key_Home)});
    // "+" is Shift+= on many keyboards, and the keypad has its own.
    actions.ZoomIn = MakeAction(window, QStringLiteral("Zoom &In"),
                                Keys{QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
                                     QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)});
    actions.ZoomOut = MakeAction(
        window, QStringLiteral("Zoom &Out"),
        Keys{QKeySequence(Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)});
    actions.FitToSignal = MakeAction(window, QStringLiteral("Fit to &Signal"),
                                     Keys{QKeySequence(Qt::CTRL | Qt::Key_F)}, true);
    actions.FullRange = MakeAction(window, QStringLiteral("&Full Range"),
                                   Keys{QKeySequence(Qt::CTRL | Qt::Key_R)}, true);
    // The group is exclusive by default: checking one scale unchecks the other, and a click on the
    // checked one leaves it checked.
    auto *scales = new QActionGroup(window);
    scales->addAction(actions.FitToSignal);
    scales->addAction(actions.FullRange);
    // The same start as the plot's, which does not fit to the signal until told to.
    actions.FullRange->setChecked(true);
    actions.Follow = MakeAction(window, QStringLiteral("Fo&llow"),
                                Keys{QKeySequence(Qt::CTRL | Qt::Key_L)}, true);
    actions.SavePicture = MakeAction(window, QStringLiteral("Save Pi&cture\u2026"),
                                     Keys{QKeySequence(Qt::CTRL | Qt::Key_S)});
    actions.ExportShownSpan = MakeAction(window, QStringLiteral("&Export Shown Span\u2026"),
                                         Keys{QKeySequence(Qt::CTRL | Qt::Key_E)});
    actions.Quit =
        MakeAction(window, QStringLiteral("&Quit"), Keys{QKeySequence(Qt::CTRL | Qt::Key_Q)});

    plot->addActions({actions.Open, MenuSeparator(window), actions.WholeRecording, actions.ZoomIn,
                      actions.ZoomOut, MenuSeparator(window), actions.FitToSignal,
                      actions.FullRange, MenuSeparator(window), actions.Follow,
                      MenuSeparator(window), actions.SavePicture, actions.ExportShownSpan,
                      MenuSeparator(window), actions.Quit});
    // Open and Quit work in the empty window too, where no plot shows.
    window->addActions({actions.Open, actions.Quit});
    // One menu for every opening: a menu made anew each time is lost to a screen reader after
    // the first.
    actions.PlotMenu = new QMenu(plot);
    actions.PlotMenu->setObjectName(QStringLiteral("ViewPlotMenu"));
    // The list is copied here, so this must come after the plot has all its actions; one added to
    // the plot later would have its key but no place in the menu.
    actions.PlotMenu->addActions(plot->actions());
    // The second function works out the middle of the plot on the screen at each call, so it holds
    // after the window has moved or changed size.
    new TContextMenu(
        plot, [menu = actions.PlotMenu] { return menu; },
        [plot] { return plot->mapToGlobal(plot->rect().center()); });
    return actions;
}

// Open, Quit and the two scale choices are not in the list and keep their state. MakeViewActions
// does not disable anything itself, so a window that starts empty has to call this with false.
void EnableRecordingActions(const TViewActions &actions, bool loaded) {
    for (QAction *action : {actions.WholeRecording, actions.ZoomIn, actions.ZoomOut, actions.Follow,
                            actions.SavePicture, actions.ExportShownSpan})
        action->setEnabled(loaded);
}
