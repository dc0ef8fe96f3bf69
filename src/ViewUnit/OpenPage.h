// What the empty viewer shows: an Open button and a word on dropping files.
#pragma once

#include <QWidget>

class QPushButton;

class TOpenPage : public QWidget {
    Q_OBJECT

  public:
    explicit TOpenPage(QWidget *parent);

    QPushButton *OpenButton = nullptr;
};
