// The label and the bar of one channel row, made as the main window's creation handler builds them.
#pragma once

#include <QProgressBar>

class QLabel;
class QString;
class QWidget;

inline constexpr int RowHeight = 17;
inline constexpr int RowPitch = 18;
inline constexpr int CountMaximum = 65535;

// A centred, fixed-height label reading "Ch <n>", stacked at the top of panel.
QLabel *MakeChannelLabel(QWidget *panel, int channel);

// A channel's bar: a 1-pixel frame in the palette's mid colour around the button colour, filled
// from the left in flat lime (0x00FF00) in proportion to its value, as a style sheet of
// "border: 1px solid palette(mid); background-color: palette(button)" and a lime chunk draws it.
// Painted directly, since the style-sheet engine costs several times as much at every reading,
// and opaque, so that the panel beneath is not painted again.
class TCountBar : public QProgressBar {
    Q_OBJECT

  public:
    explicit TCountBar(QWidget *parent = nullptr);

  protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// A smooth lime bar from 0 to 65535, empty, without text, stacked at the top of panel. A screen
// reader knows it as "Ch <n> count", described by its row's text.
QProgressBar *MakeChannelBar(QWidget *panel, int channel);

// Gives a screen reader the row's text as the bar's description; each change is announced, so an
// unchanged text is not set again.
void DescribeReading(QProgressBar *bar, const QString &text);

// Sets the bar's position. The new fill is painted with the rest of the window when the event
// loop next runs: QProgressBar would paint it, and send it to the screen, at once.
void SetBarPosition(QProgressBar *bar, int position);
