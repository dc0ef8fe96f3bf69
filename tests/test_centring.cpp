// Where a window is placed so that its frame stands in the middle of the screen.

#include "forms/Centring.h"

#include <QtTest>

class CentringTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void framesCentre_data();
    void framesCentre();
};

void CentringTest::framesCentre_data() {
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("corner");

    // No frame known (X11): the client area itself is centred, rounding down as before.
    QTest::newRow("no frame") << QRect(0, 0, 1024, 768) << QSize(684, 117) << QMargins()
                              << QPoint(170, 325);
    // A Windows frame of 4 px sides and a 23 px caption: the 700 x 155 frame is centred, so the
    // client area lies 4 px right and 23 px down of the corner.
    QTest::newRow("main window framed")
        << QRect(0, 0, 2560, 1440) << QSize(692, 128) << QMargins(4, 23, 4, 4) << QPoint(930, 642);
    QTest::newRow("dialog framed")
        << QRect(0, 0, 2560, 1440) << QSize(376, 169) << QMargins(4, 23, 4, 4) << QPoint(1088, 622);
    // A second screen to the left of and above the first.
    QTest::newRow("screen not at the origin") << QRect(-1920, -200, 1920, 1080) << QSize(684, 117)
                                              << QMargins(4, 23, 4, 4) << QPoint(-1306, 268);
    // Larger than the screen: it overhangs on both sides alike.
    QTest::newRow("frame wider than the screen")
        << QRect(0, 0, 640, 480) << QSize(684, 117) << QMargins(8, 30, 8, 8) << QPoint(-30, 162);
}

void CentringTest::framesCentre() {
    QFETCH(QRect, screen);
    QFETCH(QSize, client);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, corner);
    const QPoint placed = CentredFramePosition(screen, client, frame);
    QCOMPARE(placed, corner);
    // The frame's centre is the screen's, to within the half pixel an odd difference leaves.
    const QRect framed(placed, client.grownBy(frame));
    QVERIFY(qAbs(2 * (framed.left() + framed.width() / 2.0) -
                 2 * (screen.left() + screen.width() / 2.0)) <= 1);
    QVERIFY(qAbs(2 * (framed.top() + framed.height() / 2.0) -
                 2 * (screen.top() + screen.height() / 2.0)) <= 1);
}

QTEST_MAIN(CentringTest)
#include "test_centring.moc"
