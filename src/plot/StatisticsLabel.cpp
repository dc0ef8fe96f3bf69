#include "StatisticsLabel.h"

#include <QEvent>
#include <QFontMetrics>

TStatisticsLabel::TStatisticsLabel(QWidget *parent) : QLabel(parent) {
    setTextInteractionFlags(Qt::NoTextInteraction);
}

void TStatisticsLabel::SetWidestLines(const QStringList &lines) {
    if (lines == WidestLines)
        return;
    WidestLines = lines;
    Hint = QSize();
    updateGeometry();
}

// What a label's hints would be for the widest line: the text's bounds on one line, plus the
// margins. The same for the minimum, as for any label that does not wrap.
QSize TStatisticsLabel::sizeHint() const {
    if (!Hint.isValid()) {
        const QFontMetrics metrics(font());
        QSize text(0, metrics.height());
        for (const QString &line : WidestLines)
            text = text.expandedTo(
                metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, line).size());
        const QMargins margins = contentsMargins();
        const int extra = 2 * margin();
        Hint = QSize(text.width() + margins.left() + margins.right() + extra,
                     text.height() + margins.top() + margins.bottom() + extra);
    }
    return Hint;
}

QSize TStatisticsLabel::minimumSizeHint() const {
    return sizeHint();
}

void TStatisticsLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        Hint = QSize();
        updateGeometry();
    }
}
