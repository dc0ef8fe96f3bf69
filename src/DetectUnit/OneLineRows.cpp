#include "OneLineRows.h"

#include <QFontMetricsF>
#include <QListView>
#include <QtMath>

QSize TOneLineRows::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    // The line's full height, rounded up as a font's character cell is (13 for 11 pixels). No
    // width of its own: a list of one column widens every row to the list's width.
    return QSize(0, qCeil(QFontMetricsF(row.font).height()));
}

void UseOneLineRows(QListView *list) {
    list->setItemDelegate(new TOneLineRows(list));
}
