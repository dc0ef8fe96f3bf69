// A kept context menu: the item a keyboard opening starts on, the gestures that open it, and that
// every opening shows the same menu, to the eye and to a screen reader.

#include "TestSupport.h"
#include "forms/ContextMenu.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

namespace {
// Items from a pattern: "-" a separator, "x" disabled, "h" hidden, "a" one that can be chosen.
QList<QAction *> ItemsOf(const QString &pattern, QObject *owner) {
    QList<QAction *> items;
    for (const QChar kind : pattern) {
        auto *item = new QAction(QStringLiteral("item %1").arg(items.size()), owner);
        item->setSeparator(kind == QLatin1Char('-'));
        item->setEnabled(kind != QLatin1Char('x'));
        item->setVisible(kind != QLatin1Char('h'));
        items << item;
    }
    return items;
}

// A window with a button inside, the menu kept on the window; counts how often it was asked for.
struct Fixture {
    QWidget window;
    QPushButton *button = new QPushButton(QStringLiteral("Button"), &window);
    QMenu *menu = new QMenu(&window);
    QAction *disabled = menu->addAction(QStringLiteral("Disabled"));
    QAction *first = menu->addAction(QStringLiteral("First"));
    QAction *second = menu->addAction(QStringLiteral("Second"));
    int asked = 0;
    QPoint keyboardPosition{300, 200};
    TContextMenu opener{&window,
                        [this] {
                            ++asked;
                            return menu;
                        },
                        [this] {
                            return keyboardPosition;
                        }};

    Fixture() {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        disabled->setEnabled(false);
        menu->insertSeparator(first);
    }

    bool Show() {
        window.show();
        window.activateWindow();
        button->setFocus();
        return QTest::qWaitForWindowActive(&window);
    }

    void RightClick(QWidget *target, const QPoint &local) {
        QContextMenuEvent click(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
        QApplication::sendEvent(target, &click);
    }
};

} // namespace

class ContextMenuTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void cleanup();

    void firstChoosableItem_data();
    void firstChoosableItem();
    void keysOpenOnTheFirstChoosableItem_data();
    void keysOpenOnTheFirstChoosableItem();
    void pointerOpensOnNone();
    void keyboardRequestFromThePlatform();
    void enterChoosesTheActiveItem();
    void sameMenuEveryOpening();
};

void ContextMenuTest::cleanup() {
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void ContextMenuTest::firstChoosableItem_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("expected"); // index, -1 for none
    QTest::newRow("the first") << "aa" << 0;
    QTest::newRow("past a disabled one") << "xa" << 1;
    QTest::newRow("past a hidden one") << "ha" << 1;
    QTest::newRow("past a separator") << "-a" << 1;
    QTest::newRow("past all three") << "h-xa-a" << 3;
    QTest::newRow("none can be chosen") << "x-h" << -1;
    QTest::newRow("no items") << "" << -1;
}

void ContextMenuTest::firstChoosableItem() {
    QFETCH(QString, pattern);
    QFETCH(int, expected);
    QObject owner;
    const QList<QAction *> items = ItemsOf(pattern, &owner);
    QAction *found = FirstChoosableItem(items);
    QCOMPARE(found ? int(items.indexOf(found)) : -1, expected);
}

void ContextMenuTest::keysOpenOnTheFirstChoosableItem_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addRow("Menu") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
    QTest::addRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

// From the focused control inside the window, at the keyboard's place; the disabled item and the
// separator passed over. Opened again after a pointer opening, the same.
void ContextMenuTest::keysOpenOnTheFirstChoosableItem() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Fixture fixture;
    QVERIFY(fixture.Show());
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(fixture.button, Qt::Key(key), modifiers);
        QVERIFY(fixture.menu->isVisible());
        QCOMPARE(fixture.menu->pos(), fixture.keyboardPosition);
        QCOMPARE(fixture.menu->activeAction(), fixture.first);
        fixture.menu->close();
        fixture.RightClick(fixture.button, QPoint(5, 5));
        QVERIFY(!fixture.menu->activeAction());
        fixture.menu->close();
    }
    QCOMPARE(fixture.asked, 4);
}

// Wherever the right-click is, none active: also after a keyboard opening.
void ContextMenuTest::pointerOpensOnNone() {
    Fixture fixture;
    QVERIFY(fixture.Show());
    QTest::keyClick(fixture.button, Qt::Key_Menu);
    QCOMPARE(fixture.menu->activeAction(), fixture.first);
    fixture.menu->close();
    for (QWidget *target : {static_cast<QWidget *>(fixture.button), &fixture.window}) {
        fixture.RightClick(target, QPoint(3, 4));
        QVERIFY(fixture.menu->isVisible());
        QCOMPARE(fixture.menu->pos(), target->mapToGlobal(QPoint(3, 4)));
        QVERIFY(!fixture.menu->activeAction());
        fixture.menu->close();
    }
}

// A platform that turns the key into a context-menu request of its own: the request opens the
// menu as the key does; one that comes while the menu is open (after the key opened it) is
// dropped, and the item the user has moved to stays active.
void ContextMenuTest::keyboardRequestFromThePlatform() {
    Fixture fixture;
    QVERIFY(fixture.Show());
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(1, 1),
                              fixture.window.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&fixture.window, &request);
    QVERIFY(fixture.menu->isVisible());
    QCOMPARE(fixture.menu->pos(), fixture.keyboardPosition);
    QCOMPARE(fixture.menu->activeAction(), fixture.first);

    fixture.menu->setActiveAction(fixture.second);
    QApplication::sendEvent(&fixture.window, &request);
    fixture.RightClick(fixture.button, QPoint(2, 2));
    QCOMPARE(fixture.asked, 1);
    QCOMPARE(fixture.menu->pos(), fixture.keyboardPosition);
    QCOMPARE(fixture.menu->activeAction(), fixture.second);
}

void ContextMenuTest::enterChoosesTheActiveItem() {
    Fixture fixture;
    QVERIFY(fixture.Show());
    QSignalSpy chosen(fixture.first, &QAction::triggered);
    QTest::keyClick(fixture.button, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(fixture.menu, Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    QTRY_VERIFY(!fixture.menu->isVisible());
}

// The one menu, and its items as a screen reader reads them, at every opening.
void ContextMenuTest::sameMenuEveryOpening() {
    Fixture fixture;
    QVERIFY(fixture.Show());
    const QStringList keyboard{QStringLiteral("Disabled"), QStringLiteral("-"),
                               QStringLiteral("First*"), QStringLiteral("Second")};
    const QStringList pointer{QStringLiteral("Disabled"), QStringLiteral("-"),
                              QStringLiteral("First"), QStringLiteral("Second")};
    for (int round = 0; round < 3; ++round) {
        QTest::keyClick(fixture.button, Qt::Key_Menu);
        QCOMPARE(QApplication::activePopupWidget(), fixture.menu);
        QCOMPARE(AccessibleMenuItems(fixture.menu), keyboard);
        fixture.menu->close();
        fixture.RightClick(&fixture.window, QPoint(5, 5));
        QCOMPARE(QApplication::activePopupWidget(), fixture.menu);
        QCOMPARE(AccessibleMenuItems(fixture.menu), pointer);
        fixture.menu->close();
    }
    QCOMPARE(fixture.window.findChildren<QMenu *>().size(), 1);
}

QTEST_MAIN(ContextMenuTest)
#include "test_context_menu.moc"
