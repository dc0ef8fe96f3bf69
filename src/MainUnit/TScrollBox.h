// A scroll area that scrolls vertically over the bottom edge of one chosen child (its extent
// control), never shows a horizontal bar, and keeps its vertical steps in proportion to what is
// visible: a page is nine tenths of the visible height, an arrow step a tenth of a page.
#pragma once

#include <QScrollArea>

class TScrollBox : public QScrollArea {
    Q_OBJECT

  public:
    explicit TScrollBox(QWidget *parent = nullptr);

    // The child whose bottom edge is the scrolled extent; the laid-out panels do not count.
    void setExtentControl(QWidget *control);

    bool eventFilter(QObject *watched, QEvent *event) override;

  protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

  private:
    void applySteps();
    void updateExtent();

    QWidget *extentControl = nullptr;
};
