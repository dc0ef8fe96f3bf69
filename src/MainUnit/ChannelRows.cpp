#include "ChannelRows.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPainter>

namespace {
// Fusion's own bar is a gradient whatever the palette says; the designed fill is flat lime.
constexpr QRgb Lime = 0x00FF00;

// Top-aligned controls stack from the top of the panel's inner area in the order of their top
// value (18 x channel), each as wide as the panel; the panel's trailing spacer keeps them up.
void AlignTop(QWidget *panel, QWidget *control, int channel) {
    auto *rows = qobject_cast<QBoxLayout *>(panel->layout());
    Q_ASSERT(rows);
    int index = 0;
    while (index < rows->count() - 1 && rows->itemAt(index)->widget() &&
           rows->itemAt(index)->widget()->property("top").toInt() <= RowPitch * channel)
        ++index;
    control->setProperty("top", RowPitch * channel);
    control->setFixedHeight(RowHeight);
    rows->insertWidget(index, control);
}
} // namespace

QLabel *MakeChannelLabel(QWidget *panel, int channel) {
    auto *label = new QLabel(panel);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The text changes five times a second. A label of free width asks every layout up to the
    // window to run again at each change; one as wide as its fixed-width panel's inside does not.
    Q_ASSERT(panel->minimumWidth() == panel->maximumWidth());
    const QMargins frame = panel->contentsMargins();
    label->setFixedWidth(panel->maximumWidth() - frame.left() - frame.right());
    // Latin text needs no shaping engine (the readings are drawn without kerning):
    // without it a reading is laid out at a fraction of the cost.
    QFont unshaped;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    label->setFont(unshaped); // only the strategy: everything else still comes from the window
    // Filled with the panel's own colour, the label is opaque: the panel is not painted under it.
    label->setAutoFillBackground(true);
    label->setText(QStringLiteral("Ch ") + QString::number(channel));
    AlignTop(panel, label, channel);
    return label;
}

TCountBar::TCountBar(QWidget *parent) : QProgressBar(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool TCountBar::event(QEvent *event) {
    const bool handled = QProgressBar::event(event);
    // Fusion's polish declares progress bars see-through; this one paints every pixel.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
}

void TCountBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QRect frame = rect();
    painter.fillRect(frame, palette().color(QPalette::Mid));
    const QRect inside = frame.adjusted(1, 1, -1, -1);
    painter.fillRect(inside, palette().color(QPalette::Button));
    const qint64 span = qint64(maximum()) - minimum();
    if (span <= 0 || value() <= minimum())
        return;
    // The fill's width as the style-sheet engine rounds it: down, in whole pixels.
    const auto filled =
        static_cast<int>(inside.width() * (double(qint64(value()) - minimum()) / double(span)));
    QRect chunk(inside.topLeft(), QSize(filled, inside.height()));
    if (layoutDirection() == Qt::RightToLeft)
        chunk.moveRight(inside.right());
    painter.fillRect(chunk, QColor(Lime));
}

QProgressBar *MakeChannelBar(QWidget *panel, int channel) {
    auto *bar = new TCountBar(panel);
    bar->setTextVisible(false);
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    AlignTop(panel, bar, channel);
    bar->setRange(0, CountMaximum);
    bar->setValue(0);
    const QString channelName = QStringLiteral("Ch ") + QString::number(channel);
    bar->setAccessibleName(channelName + QStringLiteral(" count"));
    bar->setAccessibleDescription(channelName);
    return bar;
}

void DescribeReading(QProgressBar *bar, const QString &text) {
    if (bar->accessibleDescription() != text)
        bar->setAccessibleDescription(text);
}

void SetBarPosition(QProgressBar *bar, int position) {
    bar->setUpdatesEnabled(false); // no painting now; enabling again asks for it later
    bar->setValue(position);
    bar->setUpdatesEnabled(true);
}
