// The main window's context menu: how it opens, its items and their states, and that the window's
// own keys keep their meaning beside it.

#include "ExtrasUnit/ExtrasMenu.h"
#include "MainUnit/MainUnit.h"
#include "TestSupport.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Stands in for the extras: their state, and what the menu asked of them.
struct FakeExtras {
    // The tests set these two flags by hand. The callbacks only note what was asked and do not
    // change them, so asking to open the trend does not make it open.
    bool trendOpen = false;
    bool recording = false;
    // Requests in the order they came, so both the last entry and the size tell what has happened.
    QStringList asked;

    // The order of the entries matters, as they fill the structure by position. The lambdas hold a
    // pointer to this object, which must therefore stay in place and outlive the menu that calls
    // them.
    TExtrasActions Actions() {
        return {[this] { return trendOpen; },
                [this](bool open) {
                    asked << (open ? QStringLiteral("open trend") : QStringLiteral("close trend"));
                },
                [this] { return recording; },
                [this] { asked << QStringLiteral("start recording"); },
                [this] { asked << QStringLiteral("stop recording"); },
                [this] {
                    asked << QStringLiteral("open recording");
                }};
    }
};

// Leaves out hidden items, so a list of the expected texts also shows which items the present
// state hides.
QStringList VisibleItems(const QMenu *menu) {
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (action->isVisible())
            texts << action->text();
    return texts;
}

// Finds an item by its exact text, hidden ones included, and returns null if there is none. The
// menu must have been opened once, because it does not exist before that.
QAction *Item(const QMenu *menu, const QString &text) {
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}
} // namespace

class ExtrasMenuTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void notBuiltUntilFirstOpened();
    void opensFromTheMouseAnywhere();
    void opensFromTheKeys_data();
    void opensFromTheKeys();
    void otherKeysOpenNothing_data();
    void otherKeysOpenNothing();
    void itemsFollowTheExtrasState_data();
    void itemsFollowTheExtrasState();
    void itemsAskTheExtras();
    void enterAndEscapeKeepTheirMeaning();

  private:
    std::unique_ptr<TMainForm> form;
    FakeExtras extras;
    // Usable only between init and cleanup: it is made for the window and not deleted here, and
    // the next init sets it anew.
    TExtrasMenu *menu = nullptr;
};

void ExtrasMenuTest::init() {
    ResetProgramState();
    // The device has to be in place before the window is built below.
    ScriptAutoDevice(0, 0x8070);
    // Each scan returns 0 at once and leaves the buffer untouched, so polling can run without
    // readings.
    Korvex().scan = [](std::uint32_t, std::uint16_t *) {
        return 0u;
    };
    form = std::make_unique<TMainForm>();
    // Assigned into the same member, so the address that the callbacks keep stays valid while
    // flags and notes start afresh.
    extras = FakeExtras();
    menu = new TExtrasMenu(form.get(), extras.Actions());
    form->show();
    // Keyboard focus needs an active window; without it focusWidget() would not name the Go
    // button.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void ExtrasMenuTest::cleanup() {
    // The menu is still null in tests that did not open it. An open popup is closed before its
    // window goes.
    if (menu->Menu())
        menu->Menu()->close();
    form.reset();
}

void ExtrasMenuTest::notBuiltUntilFirstOpened() {
    QVERIFY(!menu->Menu());
    // Searches the window as well, so a menu built early but not yet handed out would be found
    // too.
    QVERIFY(form->findChildren<QMenu *>().isEmpty());
    QCOMPARE(form->windowTitle(), QStringLiteral("MainForm"));
}

// A right-click on any control reaches the window, since none of them has a menu of its own. The
// menu opens with no item active, also after a keyboard opening.
void ExtrasMenuTest::opensFromTheMouseAnywhere() {
    // A keyboard opening makes the first item active. Doing it first shows that the mouse openings
    // below do not inherit that.
    QTest::keyClick(form->GoButton, Qt::Key_Menu);
    menu->Menu()->close();
    const QList<QWidget *> targets = {VoltLabels[0], CountBars[1], form->GoButton,
                                      form->ControlPanel, form.get()};
    for (QWidget *target : targets) {
        const QPoint local = target->rect().center();
        // The event carries both positions: the local one for the target and the global one where
        // the menu must appear. A control that does not accept the event passes it to its parent,
        // and so on up to the window.
        QContextMenuEvent click(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
        QApplication::sendEvent(target, &click);
        QVERIFY2(menu->Menu() && menu->Menu()->isVisible(), qPrintable(target->objectName()));
        QCOMPARE(menu->Menu()->pos(), target->mapToGlobal(local));
        QVERIFY(!menu->Menu()->activeAction());
        menu->Menu()->close();
    }
}

void ExtrasMenuTest::opensFromTheKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addRow("Menu") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
    QTest::addRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

// The keys go to the focused button first: the menu opens from there, and the button stays
// unpressed. The menu opens on its first item, which Enter chooses.
void ExtrasMenuTest::opensFromTheKeys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QCOMPARE(QApplication::focusWidget(), form->GoButton);

    QTest::keyClick(form->GoButton, Qt::Key(key), modifiers);

    QVERIFY(menu->Menu() && menu->Menu()->isVisible());
    // A pressed Go would have started the poll timer, so the idle timer shows that the key did not
    // act as a click.
    QVERIFY(form->GoButton->isEnabled() && !form->ADPollTime->isActive());
    // Opened by key there is no pointer position to go by, so the menu must appear over the
    // focused button.
    QVERIFY(form->GoButton->rect().contains(form->GoButton->mapFromGlobal(menu->Menu()->pos())));
    QCOMPARE(menu->Menu()->activeAction(), Item(menu->Menu(), QStringLiteral("Trend")));
    QTest::keyClick(menu->Menu(), Qt::Key_Return);
    QCOMPARE(extras.asked, QStringList{QStringLiteral("open trend")});
    QTRY_VERIFY(!menu->Menu()->isVisible());

    // The same while polling, with the focus moved to Stop.
    menu->Menu()->close();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Starts polling by a real click, then moves the focus, so that the key goes to Stop. The
    // timer must still run afterwards, which shows that Stop was not pressed.
    form->GoButton->click();
    form->StopButton->setFocus();
    QCOMPARE(QApplication::focusWidget(), form->StopButton);
    extras.recording = true; // Stop Recording in place of Record to File...: Trend first still
    QTest::keyClick(form->StopButton, Qt::Key(key), modifiers);
    QVERIFY(menu->Menu()->isVisible());
    QVERIFY(form->ADPollTime->isActive());
    QCOMPARE(menu->Menu()->activeAction(), Item(menu->Menu(), QStringLiteral("Trend")));
}

// Near misses of the two opening keys: one modifier too few, a wrong or extra one, or the
// neighbouring function key.
void ExtrasMenuTest::otherKeysOpenNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addRow("F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers();
    QTest::addRow("Ctrl+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::addRow("Ctrl+Shift+F10")
        << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::addRow("Ctrl+Menu") << int(Qt::Key_Menu) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::addRow("Shift+F9") << int(Qt::Key_F9) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void ExtrasMenuTest::otherKeysOpenNothing() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QTest::keyClick(form->GoButton, Qt::Key(key), modifiers);
    // Stricter than checking that nothing is visible: the menu must not even have been built. This
    // relies on init giving each row a new window.
    QVERIFY(!menu->Menu());
}

void ExtrasMenuTest::itemsFollowTheExtrasState_data() {
    QTest::addColumn<bool>("trendOpen");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QStringList>("items");
    const QString trend = QStringLiteral("Trend");
    const QString record = QStringLiteral("Record to File...");
    const QString stop = QStringLiteral("Stop Recording");
    const QString open = QStringLiteral("Open Recording...");
    // Recording swaps the second item between Record and Stop. An open trend changes no text, only
    // the check mark tested below.
    QTest::addRow("neither") << false << false << QStringList{trend, record, open};
    QTest::addRow("trend open") << true << false << QStringList{trend, record, open};
    QTest::addRow("recording") << false << true << QStringList{trend, stop, open};
    QTest::addRow("both") << true << true << QStringList{trend, stop, open};
}

void ExtrasMenuTest::itemsFollowTheExtrasState() {
    QFETCH(bool, trendOpen);
    QFETCH(bool, recording);
    QFETCH(QStringList, items);
    // Opened once before, in the other state: each opening shows the state as it is then.
    extras.trendOpen = !trendOpen;
    extras.recording = !recording;
    menu->Popup(QPoint(10, 10));
    menu->Menu()->close();
    extras.trendOpen = trendOpen;
    extras.recording = recording;

    menu->Popup(QPoint(10, 10));

    QCOMPARE(VisibleItems(menu->Menu()), items);
    QAction *trend = Item(menu->Menu(), QStringLiteral("Trend"));
    QVERIFY(trend->isCheckable());
    QCOMPARE(trend->isChecked(), trendOpen);
    // Shortcuts or "&" letters could take over keys that already mean something in the window.
    for (const QAction *action : menu->Menu()->actions())
        QVERIFY2(action->shortcut().isEmpty() && !action->text().contains(QLatin1Char('&')),
                 qPrintable(action->text()));
}

void ExtrasMenuTest::itemsAskTheExtras() {
    menu->Popup(QPoint(10, 10));
    Item(menu->Menu(), QStringLiteral("Trend"))->trigger();
    QCOMPARE(extras.asked, QStringList{QStringLiteral("open trend")});

    extras.trendOpen = true;
    menu->Popup(QPoint(10, 10));
    Item(menu->Menu(), QStringLiteral("Trend"))->trigger();
    QCOMPARE(extras.asked.last(), QStringLiteral("close trend"));

    // The save dialog comes after the menu's own handling has ended.
    Item(menu->Menu(), QStringLiteral("Record to File..."))->trigger();
    // Still the two trend requests: starting to record must not happen inside trigger(), but only
    // when the event loop runs again, which the wait below allows.
    QCOMPARE(extras.asked.size(), 2);
    QTRY_COMPARE(extras.asked.last(), QStringLiteral("start recording"));

    extras.recording = true;
    menu->Popup(QPoint(10, 10));
    Item(menu->Menu(), QStringLiteral("Stop Recording"))->trigger();
    // Stopping needs no dialog, so it is asked for at once and no wait is needed. The fourth entry
    // follows open, close and start.
    QCOMPARE(extras.asked.last(), QStringLiteral("stop recording"));
    QCOMPARE(extras.asked.size(), 4);

    // The open dialog too comes after the menu's own handling, while recording or not.
    Item(menu->Menu(), QStringLiteral("Open Recording..."))->trigger();
    // The count stays at 4 directly after trigger() and reaches 5 only once the event loop has
    // run.
    QCOMPARE(extras.asked.size(), 4);
    QTRY_COMPARE(extras.asked.last(), QStringLiteral("open recording"));
    QCOMPARE(extras.asked.size(), 5);
}

void ExtrasMenuTest::enterAndEscapeKeepTheirMeaning() {
    QTest::keyClick(form->GoButton, Qt::Key_Return); // Go
    QVERIFY(form->ADPollTime->isActive());
    QTest::keyClick(form->StopButton, Qt::Key_Escape); // Stop
    QVERIFY(!form->ADPollTime->isActive());
    // With a modifier held, neither key has its plain meaning, so polling stays off. None of the
    // keys in this test may build the menu either.
    QTest::keyClick(form.get(), Qt::Key_Escape, Qt::ShiftModifier);
    QTest::keyClick(form.get(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!form->ADPollTime->isActive());
    QVERIFY(!menu->Menu());
}

QTEST_MAIN(ExtrasMenuTest)
#include "test_extras_menu.moc"
