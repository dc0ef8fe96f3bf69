#include "ChannelRows.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace {
// A palette highlight gives Fusion's gradient; only a style sheet gives a flat 0x00FF00 fill.
const char BarStyle[] = "QProgressBar { border: 1px solid palette(mid); background-color: "
                        "palette(button); }"
                        "QProgressBar::chunk { background-color: #00FF00; }";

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
    label->setText(QStringLiteral("Ch ") + QString::number(channel));
    AlignTop(panel, label, channel);
    return label;
}

QProgressBar *MakeChannelBar(QWidget *panel, int channel) {
    auto *bar = new QProgressBar(panel);
    bar->setTextVisible(false);
    bar->setStyleSheet(QString::fromLatin1(BarStyle));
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
