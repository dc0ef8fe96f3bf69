// The line a load shows while it runs: rows and files read so far, and Cancel.
#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;
class QPushButton;

class TLoadProgressRow : public QWidget {
    Q_OBJECT

  public:
    explicit TLoadProgressRow(QWidget *parent);

    void Show(std::int64_t rowsRead, int filesRead, int fileCount);

    QLabel *Text = nullptr;
    QPushButton *CancelButton = nullptr;
};

// "Reading: 1234567 rows, 2 of 7 files read"
QString LoadProgressText(std::int64_t rowsRead, int filesRead, int fileCount);
