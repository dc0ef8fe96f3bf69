// Open Recording... in the main window's menu: the open dialog, the viewer started with the chosen
// files, and a box when it cannot be started. The viewer here is a stand-in beside the test
// program that writes down its arguments and ends, so no process is left behind.
#include "ExtrasUnit/Extras.h"
#include "ExtrasUnit/ExtrasMenu.h"
#include "ExtrasUnit/ViewerLaunch.h"
#include "MainUnit/MainUnit.h"
#include "TestSupport.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void Choose(TExtras &extras, const QString &text) {
    extras.Menu()->Popup(QPoint(10, 10));
    for (QAction *action : extras.Menu()->Menu()->actions())
        if (action->isVisible() && action->text() == text)
            action->trigger();
    extras.Menu()->Menu()->close();
}

QStringList Lines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

class ViewerLaunchTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void chosenFilesStartTheViewer();
    void noChoiceStartsNothing();
    void aMissingViewerGetsABox();

  private:
    QTemporaryDir folder;
    QString argumentsFile;
};

void ViewerLaunchTest::init() {
    ResetProgramState();
    ScriptAutoDevice(0, 0x8070);
    argumentsFile = folder.filePath(QStringLiteral("arguments.txt"));
    QFile::remove(argumentsFile);
    qputenv("ADCVIEW_FAKE_VIEWER_OUT", QFile::encodeName(argumentsFile));
}

// Two files chosen in the open dialog reach the viewer as two arguments, names with spaces whole.
void ViewerLaunchTest::chosenFilesStartTheViewer() {
    TMainForm form;
    TExtras extras(&form);
    QStringList files;
    for (const QString &name : {QStringLiteral("day one.csv"), QStringLiteral("day two.csv")}) {
        files << folder.filePath(name);
        QFile file(files.last());
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QString title;
    ModalDriver driver([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        dialog->setDirectory(folder.path());
        dialog->selectFile(QStringLiteral("\"day one.csv\" \"day two.csv\""));
        static_cast<QDialog *>(dialog)->accept();
    });
    Choose(extras, QStringLiteral("Open Recording..."));
    QTRY_VERIFY_WITH_TIMEOUT(driver.ran(), 5000);
    QCOMPARE(title, QStringLiteral("Open Recording"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(argumentsFile), 10000);
    QCOMPARE(Lines(argumentsFile), files);
}

// A dialog closed without a choice starts nothing: not even the box of a viewer that is missing.
void ViewerLaunchTest::noChoiceStartsNothing() {
    TMainForm form;
    TViewerLaunch launch(&form, folder.filePath(QStringLiteral("no-viewer")));
    ModalDriver driver([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    launch.OpenWithDialog();
    QVERIFY(driver.ran());
    QVERIFY(!QFile::exists(argumentsFile));
}

void ViewerLaunchTest::aMissingViewerGetsABox() {
    TMainForm form;
    const QString missing = folder.filePath(QStringLiteral("no-viewer"));
    TViewerLaunch launch(&form, missing);
    QString text, caption;
    ModalDriver driver([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        text = box->text();
        caption = box->windowTitle();
        box->accept();
    });
    QVERIFY(!launch.Start({folder.filePath(QStringLiteral("a.csv"))}));
    QVERIFY(driver.ran());
    QCOMPARE(caption, QStringLiteral("Cannot Open Recording"));
    QVERIFY2(text.contains(QDir::toNativeSeparators(missing)), qPrintable(text));
    QVERIFY2(text.startsWith(QStringLiteral("Cannot start the recording viewer")),
             qPrintable(text));
}

QTEST_MAIN(ViewerLaunchTest)
#include "test_viewer_launch.moc"
