// The label and the bar of one channel row, made as the main window's creation handler builds them.
#pragma once

class QLabel;
class QProgressBar;
class QString;
class QWidget;

inline constexpr int RowHeight = 17;
inline constexpr int RowPitch = 18;
inline constexpr int CountMaximum = 65535;

// A centred, fixed-height label reading "Ch <n>", stacked at the top of panel.
QLabel *MakeChannelLabel(QWidget *panel, int channel);

// A smooth lime bar from 0 to 65535, empty, without text, stacked at the top of panel. A screen
// reader knows it as "Ch <n> count", described by its row's text.
QProgressBar *MakeChannelBar(QWidget *panel, int channel);

// Gives a screen reader the row's text as the bar's description; each change is announced, so an
// unchanged text is not set again.
void DescribeReading(QProgressBar *bar, const QString &text);
