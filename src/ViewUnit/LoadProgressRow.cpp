/*
 * Puts a stretching label and a button in one row and fills the label from the three counts.
 * Show() sets the text before the row appears, so old counts are not seen first; hiding the row
 * and answering the button are left to its user.
 */
#include "LoadProgressRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QString LoadProgressText(std::int64_t rowsRead, int filesRead, int fileCount) {
    // The noun goes by the file count alone: "1 of 1 file", but "1 of 2 files".
    return QStringLiteral("Reading: %1 rows, %2 of %3 %4 read")
        .arg(rowsRead)
        .arg(filesRead)
        .arg(fileCount)
        .arg(fileCount == 1 ? QStringLiteral("file") : QStringLiteral("files"));
}

TLoadProgressRow::TLoadProgressRow(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LoadProgress"));
    Text = new QLabel(this);
    Text->setObjectName(QStringLiteral("LoadProgressText"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Text, 1);
    layout->addWidget(CancelButton);
}

void TLoadProgressRow::Show(std::int64_t rowsRead, int filesRead, int fileCount) {
    Text->setText(LoadProgressText(rowsRead, filesRead, fileCount));
    show();
}
