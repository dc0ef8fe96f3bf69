#include "OneLineRows.h"

#include <QFontMetricsF>
#include <QListView>
#include <QtMath>

QSize TOneLineRows::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The line's full height, rounded up as a font's character cell is (13 for 11 pixels).
    size.setHeight(qCeil(QFontMetricsF(row.font).height()));
    return size;
}

void UseOneLineRows(QListView *list) {
    list->setItemDelegate(new TOneLineRows(list));
}
