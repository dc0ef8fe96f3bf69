// Both context menus opened with real input, as Windows delivers it (SendInput): the key messages
// and the context-menu request the system makes of Shift+F10 and the Menu key open the menu once,
// on its first item, which Enter chooses; a right-click opens it on none.

#include "ExtrasUnit/ExtrasMenu.h"
#include "MainUnit/MainUnit.h"
#include "TestSupport.h"
#include "TrendUnit/TrendPlot.h"
#include "TrendUnit/TrendWindow.h"
#include "core/Volts.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <vector>
#include <windows.h>

namespace {
INPUT Key(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// The keys pressed in order and released in reverse, as a person holds Shift for F10.
bool Press(const std::vector<WORD> &keys) {
    std::vector<INPUT> inputs;
    for (const WORD key : keys)
        inputs.push_back(Key(key, false));
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        inputs.push_back(Key(*key, true));
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) ==
           inputs.size();
}

bool RightClick(const QPoint &globalPos) {
    if (!SetCursorPos(globalPos.x(), globalPos.y()))
        return false;
    INPUT buttons[2]{};
    buttons[0].type = buttons[1].type = INPUT_MOUSE;
    buttons[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    buttons[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    return SendInput(2, buttons, sizeof(INPUT)) == 2;
}

bool Activate(QWidget *window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Closes any other popup menu that opens while it lives (one that runs a loop of its own would
// hold the test there) and says whether one did.
class OtherMenuCloser {
  public:
    explicit OtherMenuCloser(const QMenu *expected) {
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [this, expected] {
            QWidget *popup = QApplication::activePopupWidget();
            if (popup && popup != expected) {
                opened = true;
                popup->close();
            }
        });
        poll.start();
    }
    bool opened = false;

  private:
    QTimer poll;
};

using Keys = std::vector<WORD>;
} // namespace

Q_DECLARE_METATYPE(Keys)

class ContextMenuKeysTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void init();
    void cleanup();

    void mainWindowMenu_data();
    void mainWindowMenu();
    void plotMenu_data();
    void plotMenu();

  private:
    // Opens `menu` by `keys` into the active window: open once, on `first`; Enter chooses it.
    void OpensOnFirst(QMenu *menu, const Keys &keys, QAction *first);
    void PointerOpensOnNone(QMenu *menu, QWidget *target);

    QStringList asked; // what the main window's menu asked of the extras
};

void ContextMenuKeysTest::init() {
    ResetProgramState();
    ScriptAutoDevice(0, 0x8070);
    asked.clear();
}

void ContextMenuKeysTest::cleanup() {
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

void ContextMenuKeysTest::OpensOnFirst(QMenu *menu, const Keys &keys, QAction *first) {
    const OtherMenuCloser other(menu);
    QVERIFY(Press(keys));
    QTRY_VERIFY(menu->isVisible() || other.opened);
    QVERIFY2(!other.opened, "a menu other than the kept one opened");
    QCOMPARE(menu->activeAction(), first);
    // Whatever else the system makes of the key comes now: the menu stays as it opened.
    QSignalSpy reopened(menu, &QMenu::aboutToShow);
    const QPoint position = menu->pos();
    QTest::qWait(500);
    QVERIFY(menu->isVisible());
    QCOMPARE(reopened.size(), 0);
    QCOMPARE(menu->pos(), position);
    QCOMPARE(menu->activeAction(), first);
    QVERIFY(Press({VK_RETURN}));
    QTRY_VERIFY(!menu->isVisible());
}

void ContextMenuKeysTest::PointerOpensOnNone(QMenu *menu, QWidget *target) {
    const QPoint where = target->mapToGlobal(QPoint(target->width() / 3, target->height() / 3));
    const OtherMenuCloser other(menu);
    QVERIFY(RightClick(where));
    QTRY_VERIFY(menu->isVisible() || other.opened);
    QVERIFY2(!other.opened, "a menu other than the kept one opened");
    QCOMPARE(menu->pos(), where);
    QVERIFY(!menu->activeAction());
    QVERIFY(Press({VK_ESCAPE}));
    QTRY_VERIFY(!menu->isVisible());
}

void ContextMenuKeysTest::mainWindowMenu_data() {
    QTest::addColumn<Keys>("keys");
    QTest::addRow("Menu key") << Keys{VK_APPS};
    QTest::addRow("Shift+F10") << Keys{VK_SHIFT, VK_F10};
}

void ContextMenuKeysTest::mainWindowMenu() {
    QFETCH(Keys, keys);
    TMainForm form;
    auto *extras = new TExtrasMenu(
        &form, {[] { return false; },
                [this](bool open) { asked << (open ? "open trend" : "close trend"); },
                [] { return false; }, [this] { asked << "start recording"; },
                [this] { asked << "stop recording"; },
                [this] {
                    asked << "open recording";
                }});
    QVERIFY(Activate(&form));
    QCOMPARE(QApplication::focusWidget(), form.GoButton);
    extras->Popup(QPoint(0, 0)); // made, for the test to hold
    extras->Menu()->close();
    QTRY_VERIFY(QApplication::activeWindow() == &form);

    OpensOnFirst(extras->Menu(), keys, extras->Menu()->actions().at(0));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(asked, QStringList{QStringLiteral("open trend")});
    QVERIFY(!form.ADPollTime->isActive()); // Go was not pressed
    PointerOpensOnNone(extras->Menu(), form.GoButton);
}

void ContextMenuKeysTest::plotMenu_data() {
    mainWindowMenu_data();
}

// Enter chooses the first tool, the full range, while the axis is fitted to the signal.
void ContextMenuKeysTest::plotMenu() {
    QFETCH(Keys, keys);
    TTrendHistory history;
    TTrendWindow window(history, nullptr);
    QVERIFY(Activate(&window));
    QCOMPARE(QApplication::focusWidget(), window.Plot);
    window.SetScale(TVoltScale::FitToSignal);

    OpensOnFirst(window.Actions.PlotMenu, keys, window.Actions.FullRange);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(window.Actions.FullRange->isChecked());
    QCOMPARE(window.Plot->ShownVoltRange(), FullVoltRange);
    PointerOpensOnNone(window.Actions.PlotMenu, window.Plot);
}

QTEST_MAIN(ContextMenuKeysTest)
#include "test_context_menu_keys.moc"
