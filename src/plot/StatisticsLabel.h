// A line of statistics under a plot. Its text changes with nearly every reading; a plain
// label would then have the window's layout measure the new text three times over (its size
// hints) before it is drawn. This label's size hints hold room for the widest lines it is to
// show instead, measured only when those lines or the font change.
#pragma once

#include <QLabel>
#include <QStringList>

class TStatisticsLabel : public QLabel {
    Q_OBJECT

  public:
    explicit TStatisticsLabel(QWidget *parent);

    // The lines the label must have room for, whichever it shows.
    void SetWidestLines(const QStringList &lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void changeEvent(QEvent *event) override;

  private:
    QStringList WidestLines;
    mutable QSize Hint; // invalid until measured
};
