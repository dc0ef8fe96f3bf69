// Work queued behind a window's first picture runs once, after that picture, and never for a
// window that is gone.

#include "forms/AfterFirstExpose.h"

#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <memory>

namespace {
// Counts its own paint events: "drawn" is a paint that has happened.
class PaintCounter : public QWidget {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};
} // namespace

class AfterFirstExposeTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void runsOnceAfterTheFirstPicture();
    void runsForAWindowAlreadyOnScreen();
    void isDroppedWithTheWindow();
};

void AfterFirstExposeTest::runsOnceAfterTheFirstPicture() {
    PaintCounter window;
    window.resize(200, 100);
    int runs = 0, paintsBefore = -1;
    bool exposedThen = false;
    window.show();
    RunAfterFirstExpose(&window, [&] {
        ++runs;
        paintsBefore = window.paints;
        exposedThen = window.windowHandle()->isExposed();
    });
    QCOMPARE(runs, 0); // not from show() itself
    QTRY_COMPARE(runs, 1);
    QVERIFY(exposedThen);
    QVERIFY(paintsBefore >= 1);

    // Later exposes are not first ones.
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QCOMPARE(runs, 1);
}

void AfterFirstExposeTest::runsForAWindowAlreadyOnScreen() {
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int runs = 0;
    RunAfterFirstExpose(&window, [&runs] { ++runs; });
    QCOMPARE(runs, 0);
    QTRY_COMPARE(runs, 1);
}

void AfterFirstExposeTest::isDroppedWithTheWindow() {
    int runs = 0;
    {
        auto window = std::make_unique<QWidget>();
        window->show();
        RunAfterFirstExpose(window.get(), [&runs] { ++runs; });
    }
    QTest::qWait(100);
    QCOMPARE(runs, 0);
}

QTEST_MAIN(AfterFirstExposeTest)
#include "test_after_first_expose.moc"
