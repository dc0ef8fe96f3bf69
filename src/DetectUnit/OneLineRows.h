// The rows of a list as a Windows list box draws them: one line of text each, exactly as high as
// the font's character cell, whatever margin the style would add (Qt's Windows style adds 2 pixels
// a row, which would hide the last of the eight slot rows behind a scroll bar), and as wide as the
// list whatever their text: a longer text is cut at the list's edge, with nothing to scroll
// sideways to (a wider row would bring a horizontal scroll bar over the last row).
#pragma once

#include <QStyledItemDelegate>

class QListView;

class TOneLineRows : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Gives list its rows one line of text high.
void UseOneLineRows(QListView *list);
