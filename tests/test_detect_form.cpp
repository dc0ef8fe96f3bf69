// The device selection dialog: its surveys, Go, Redetect, keys and ending.

#include "DetectUnit/DetectUnit.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QtTest>
#include <memory>

namespace {
// Both messages are compared in full with the memo, so a change of wording in the dialog has to be
// made here too.
const QString SelectText = QStringLiteral("Select the device you want to work with and click Go.");
const QString NoneFoundText = QStringLiteral(
    "No compatible devices found; your device may not be installed, or may not be installed "
    "properly. Click Redetect to check again.");

QStringList Rows(const TDetectForm &form) {
    QStringList rows;
    for (int row = 0; row < form.DeviceList->count(); ++row)
        rows << form.DeviceList->item(row)->text();
    return rows;
}

// Reads the selection and not the current row, because the two can differ; -1 means that nothing
// is selected.
int SelectedRow(const TDetectForm &form) {
    const auto selected = form.DeviceList->selectedItems();
    return selected.isEmpty() ? -1 : form.DeviceList->row(selected.first());
}

// Builds the expected list with one slot filled. For slot 3 and "3: Bench ADC", row 3 has that
// text and row 0 reads "0: <no device at this index>". A slot of -1 matches no row, so all of them
// are empty.
QStringList EmptyRowsBut(int slot, const QString &text) {
    QStringList rows;
    for (int row = 0; row < DeviceSlotCount; ++row)
        rows << (row == slot ? text : QString::number(row) + ": <no device at this index>");
    return rows;
}

// Rows with a margin above and below their text, as Qt's Windows style gives them.
class MarginRowsStyle : public QProxyStyle {
  public:
    // Adds two pixels to the height of item rows alone; other contents keep the base style's size.
    // The dialog must still show its rows 13 pixels high under this style.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_ItemViewItem)
            result.rheight() += 2;
        return result;
    }
};

// Clicks the middle of the row as a user would, so the list's own mouse handling makes the
// selection. A plain click also makes the row current.
void Select(TDetectForm &form, int row) {
    QListWidgetItem *item = form.DeviceList->item(row);
    QTest::mouseClick(form.DeviceList->viewport(), Qt::LeftButton, {},
                      form.DeviceList->visualItemRect(item).center());
}
} // namespace

// Each test scripts the simulated driver first and then builds the dialog, whose constructor
// already makes a survey. Tests that need the dialog to end run it with exec() and act on it from
// a ModalDriver; the others click its buttons directly. DeviceCompatible is shared program state
// that a survey rewrites.
class DetectFormTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // The driver script and the compatibility flags outlive a dialog, so each test and data row
    // starts by clearing them.
    void init() { ResetProgramState(); }

    void emptyMask_data();
    void emptyMask();
    void compatibleAtSlot3();
    void compatibleAtSlot0_GoAlone();
    void productIdsFlagged();
    void redetectClearsSelection();
    void goTakesTheSelectedRowNotTheCurrentOne();
    void deviceRemovedBetweenSurveys();
    void layoutAsDesigned();
    void allEightRowsInSight_data();
    void allEightRowsInSight();
    void keys();
    void closeBoxCancels();
};

void DetectFormTest::emptyMask_data() {
    QTest::addColumn<std::uint32_t>("mask");
    QTest::newRow("mask 0") << 0u;
    // The low eight bits, one for each slot, are clear here; the higher ones must not be taken for
    // devices.
    QTest::newRow("bits above 7 only") << 0xFFFFFF00u;
}

void DetectFormTest::emptyMask() {
    QFETCH(std::uint32_t, mask);
    // Has to be set before the dialog is built, because the constructor reads it.
    Korvex().deviceMask = mask;
    BeepCounter beeps;

    TDetectForm form(nullptr);

    QCOMPARE(Rows(form), EmptyRowsBut(-1, {}));
    QCOMPARE(form.StatusMemo->toPlainText(), NoneFoundText);
    // The first row is selected after the opening survey even when it holds no device.
    QCOMPARE(SelectedRow(form), 0);
    // Slots whose mask bit is clear are not asked for their details, and one survey fetches the
    // mask once.
    QVERIFY(Korvex().callsOf(KorvexCall::Kind::QueryDeviceInfo).empty());
    QCOMPARE(Korvex().callsOf(KorvexCall::Kind::GetDevices).size(), std::size_t(1));
    QVERIFY(std::all_of(DeviceCompatible.begin(), DeviceCompatible.end(),
                        [](bool flag) { return !flag; }));

    form.GoButton->click();
    // The beep is the real sign of refusal, since result() is Rejected from the start, before a
    // button is clicked.
    QCOMPARE(beeps.count(), 1);
    QCOMPARE(form.result(), int(QDialog::Rejected));
}

void DetectFormTest::compatibleAtSlot3() {
    ScriptSlot(3, 0x8070, "Bench ADC");
    BeepCounter beeps;
    TDetectForm form(nullptr);
    QCOMPARE(Rows(form), EmptyRowsBut(3, QStringLiteral("3: Bench ADC")));
    QCOMPARE(form.StatusMemo->toPlainText(), SelectText);
    QCOMPARE(SelectedRow(form), 0);

    // Must exist before exec(), which does not return until the dialog ends. A failed check inside
    // the lambda leaves only the lambda, so the results are checked again afterwards.
    ModalDriver driver([&](QWidget *) {
        form.GoButton->click(); // row 0 holds nothing usable
        QCOMPARE(beeps.count(), 1);
        QVERIFY(form.isVisible());
        Select(form, 3);
        form.GoButton->click();
    });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    // Had the lambda not run, its checks would have been skipped without a failure.
    QVERIFY(driver.ran());
    QCOMPARE(form.SelectedDevice, 3);
    // Still the one beep from the refused click: an accepted Go is silent.
    QCOMPARE(beeps.count(), 1);
}

void DetectFormTest::compatibleAtSlot0_GoAlone() {
    ScriptSlot(0, 0x8036, "First");
    TDetectForm form(nullptr);
    // No click is needed: row 0 is selected on opening, so Return alone accepts it.
    ModalDriver driver([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QCOMPARE(form.SelectedDevice, 0);
}

void DetectFormTest::productIdsFlagged() {
    // The first four are to be accepted: 0x8036, 0x8037 and the two ends of 0x8070 to 0x807F. The
    // last four lie just outside those ranges, one step below or above, to catch a limit that is
    // off by one.
    const std::uint32_t ids[DeviceSlotCount] = {0x8036, 0x8037, 0x8070, 0x807F,
                                                0x8035, 0x8038, 0x806F, 0x8080};
    for (int slot = 0; slot < DeviceSlotCount; ++slot)
        ScriptSlot(slot, ids[slot], "D" + std::to_string(slot));
    TDetectForm form(nullptr);
    const std::array<bool, DeviceSlotCount> expected{true,  true,  true,  true,
                                                     false, false, false, false};
    QCOMPARE(DeviceCompatible, expected);
    QCOMPARE(Rows(form).at(3), QStringLiteral("3: D3"));
    // An unsuitable device keeps its name in the list, with a note added, so that it is not
    // mistaken for an empty slot.
    QCOMPARE(Rows(form).at(4), QStringLiteral("4: D4 <not for this sample>"));
    // One query for each slot, in the order 0 to 7.
    const auto queries = Korvex().callsOf(KorvexCall::Kind::QueryDeviceInfo);
    QCOMPARE(queries.size(), std::size_t(8));
    for (std::size_t slot = 0; slot < queries.size(); ++slot)
        QCOMPARE(queries[slot].deviceIndex, std::uint32_t(slot));
}

void DetectFormTest::redetectClearsSelection() {
    ScriptSlot(2, 0x8070, "Usable");
    BeepCounter beeps;
    TDetectForm form(nullptr);
    form.show();
    Select(form, 2);
    QCOMPARE(SelectedRow(form), 2);

    form.DetectButton->click();
    // Unlike the opening survey, which selects row 0, Redetect leaves nothing selected. Go
    // therefore beeps although slot 2 still holds a usable device.
    QCOMPARE(SelectedRow(form), -1);
    QCOMPARE(form.DeviceList->count(), DeviceSlotCount);
    form.GoButton->click();
    QCOMPARE(beeps.count(), 1);
    QVERIFY(form.isVisible());
}

// The list's current row and its selected row can differ; Go goes by the selection alone.
void DetectFormTest::goTakesTheSelectedRowNotTheCurrentOne() {
    ScriptSlot(2, 0x8070, "Usable");
    BeepCounter beeps;
    TDetectForm form(nullptr);
    ModalDriver driver([&](QWidget *) {
        // Ctrl+click on the selected row deselects it, and it stays the current row.
        Select(form, 2);
        QTest::mouseClick(form.DeviceList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          form.DeviceList->visualItemRect(form.DeviceList->item(2)).center());
        QCOMPARE(form.DeviceList->currentRow(), 2);
        // Row 2 is current and usable but not selected, so the click on Go below must be refused.
        QCOMPARE(SelectedRow(form), -1);
        form.GoButton->click(); // nothing selected
        QCOMPARE(beeps.count(), 1);
        QVERIFY(form.isVisible());

        // Selected again, then the current row moved to an empty slot without selecting it.
        Select(form, 2);
        // NoUpdate moves the current row without touching the selection.
        form.DeviceList->selectionModel()->setCurrentIndex(form.DeviceList->model()->index(0, 0),
                                                           QItemSelectionModel::NoUpdate);
        QCOMPARE(form.DeviceList->currentRow(), 0);
        QCOMPARE(SelectedRow(form), 2);
        // Current row 0 is empty and selected row 2 is usable. Going by the current row would beep
        // and leave the dialog open.
        form.GoButton->click();
    });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QCOMPARE(form.SelectedDevice, 2);
    QCOMPARE(beeps.count(), 1);
    QVERIFY(!driver.guardFired());
}

void DetectFormTest::deviceRemovedBetweenSurveys() {
    ScriptSlot(5, 0x8071, "Going");
    TDetectForm form(nullptr);
    QVERIFY(DeviceCompatible[5]);
    QCOMPARE(form.StatusMemo->toPlainText(), SelectText);

    // Takes the device away through the mask alone; what was scripted for slot 5 stays. The new
    // survey must clear the flag the first one set, not only set new ones.
    Korvex().deviceMask = 0;
    form.DetectButton->click();
    QVERIFY(!DeviceCompatible[5]);
    QCOMPARE(Rows(form).at(5), QStringLiteral("5: <no device at this index>"));
    QCOMPARE(form.StatusMemo->toPlainText(), NoneFoundText);
}

void DetectFormTest::layoutAsDesigned() {
    TDetectForm form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("USB Device Selection"));
    // The parts fill the window exactly: list 287 and panel 89 make the width of 376, list 112 and
    // memo 57 the height of 169.
    QCOMPARE(form.size(), QSize(376, 169));
    QCOMPARE(form.Panel1->geometry(), QRect(287, 0, 89, 112));
    QCOMPARE(form.GoButton->geometry(), QRect(8, 8, 73, 25));
    QCOMPARE(form.DetectButton->geometry(), QRect(8, 40, 73, 25));
    QCOMPARE(form.DeviceList->geometry(), QRect(0, 0, 287, 112));
    QCOMPARE(form.StatusMemo->geometry(), QRect(0, 112, 376, 57));
    QCOMPARE(form.GoButton->text(), QStringLiteral("Go"));
    QCOMPARE(form.DetectButton->text(), QStringLiteral("Redetect"));
    QVERIFY(!form.GoButton->isDefault() && !form.DetectButton->isDefault());

    form.resize(500, 300); // the memo keeps its height, the panel its width
    // The memo stays 57 high, so it starts at 300 - 57 = 243, and the panel stays 89 wide, so it
    // starts at 500 - 89 = 411. The list takes what is left.
    QTRY_COMPARE(form.StatusMemo->geometry(), QRect(0, 243, 500, 57));
    QCOMPARE(form.Panel1->geometry(), QRect(411, 0, 89, 243));
    QCOMPARE(form.DeviceList->geometry(), QRect(0, 0, 411, 243));
}

void DetectFormTest::allEightRowsInSight_data() {
    QTest::addColumn<QString>("styleName");
    QTest::addColumn<bool>("longName");
    // Each style gives two rows, with and without the long name. An empty name means that no style
    // is set, and "margins" stands for MarginRowsStyle above, which the style factory does not
    // know.
    for (const QString &style : {QString(), QStringLiteral("Fusion"), QStringLiteral("Windows"),
                                 QStringLiteral("margins")}) {
        const QString shown = style.isEmpty() ? QStringLiteral("the application's style")
                              : style == QStringLiteral("margins")
                                  ? QStringLiteral("a style with margins round each row")
                                  : QStringLiteral("the %1 style").arg(style);
        // addRow takes a printf format, so the text is passed as an argument and not as the format
        // itself.
        QTest::addRow("%s", qPrintable(shown)) << style << false;
        QTest::addRow("%s, a name wider than the list", qPrintable(shown)) << style << true;
    }
}

// Rows one line of text high (13 pixels for the designed 11-pixel face) and as wide as the list:
// all eight slots in sight at once, with no scroll bar, whatever the length of a device's name.
// A name too long for the list is cut at its edge, as a list box cuts it (not shortened with an
// ellipsis), and a screen reader still reads the whole row.
void DetectFormTest::allEightRowsInSight() {
    QFETCH(QString, styleName);
    QFETCH(bool, longName);
    // Ten characters and eighty capitals, far wider than the 287 pixels of the list.
    const std::string name = "Bench ADC " + std::string(80, 'M');
    if (longName)
        ScriptSlot(3, 0x8070, name);
    // setStyle does not take ownership. Declared before the dialog, the style is destroyed after
    // it, also when a failed check leaves the test early.
    std::unique_ptr<QStyle> style;
    if (styleName == QStringLiteral("margins"))
        style = std::make_unique<MarginRowsStyle>();
    else if (!styleName.isEmpty())
        style.reset(QStyleFactory::create(styleName));
    // The factory returns null for a style it cannot make; only the empty name may end without a
    // style.
    QVERIFY2(style || styleName.isEmpty(), qPrintable(styleName));
    TDetectForm form(nullptr);
    if (style) {
        form.DeviceList->setStyle(style.get());
        form.DetectButton->click(); // the rows again, laid out in that style
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.DeviceList->count(), DeviceSlotCount);
    QVERIFY(!form.DeviceList->verticalScrollBar()->isVisible());
    QVERIFY(!form.DeviceList->horizontalScrollBar()->isVisible());
    QCOMPARE(form.DeviceList->horizontalScrollBar()->maximum(), 0); // nothing to scroll sideways
    const QRect viewport = form.DeviceList->viewport()->rect();
    for (int row = 0; row < DeviceSlotCount; ++row) {
        const QRect shown = form.DeviceList->visualItemRect(form.DeviceList->item(row));
        // Eight rows of 13 pixels need 104 and fit into the list's height of 112. Two more pixels
        // for each row would make 120 and bring up a scroll bar.
        QCOMPARE(shown.height(), 13);
        QCOMPARE(shown.top(), 13 * row);
        QVERIFY2(viewport.contains(shown), qPrintable(QStringLiteral("row %1").arg(row)));
    }

    if (longName) {
        const QString row3 = QStringLiteral("3: ") + QString::fromStdString(name);
        QCOMPARE(form.DeviceList->item(3)->text(), row3);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(form.DeviceList);
        // The count is checked first, so that the child for row 3 is there to be read.
        QVERIFY(list && list->childCount() == DeviceSlotCount);
        QCOMPARE(list->child(3)->text(QAccessible::Name), row3);

        // The capitals run on to the list's edge: strokes in the upper half of the row's last
        // pixels, where an ellipsis would leave only dots on the baseline.
        const QImage image = form.DeviceList->viewport()->grab().toImage();
        const QRect shown = form.DeviceList->visualItemRect(form.DeviceList->item(3));
        int inkInUpperHalf = 0;
        // Looks at the last six pixel columns and, below the row's top pixel, the next six lines.
        // One dark pixel there is enough, since an ellipsis would leave this area blank.
        for (int x = viewport.right() - 5; x <= viewport.right(); ++x)
            for (int y = shown.top() + 1; y < shown.top() + 7; ++y)
                inkInUpperHalf += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        QVERIFY2(inkInUpperHalf > 0, "the long row ends before the list's edge");
    }
    // Detaches the list from the local style before that style is deleted.
    form.DeviceList->setStyle(nullptr);
}

void DetectFormTest::keys() {
    ScriptSlot(1, 0x8070, "Usable");
    BeepCounter beeps;
    TDetectForm form(nullptr);
    // Noted inside the lambda and checked after exec(), when the dialog is closed and its
    // visibility no longer tells.
    bool stillOpenAfterEscape = false;
    ModalDriver driver([&](QWidget *dialog) {
        QCOMPARE(QApplication::focusWidget(), form.GoButton);
        // Row 0 has no device, so this Return gives the only beep of the test; the total is
        // compared again at the end.
        QTest::keyClick(dialog, Qt::Key_Return); // Go on row 0: nothing there
        QCOMPARE(beeps.count(), 1);
        QTest::keyClick(dialog, Qt::Key_Escape);
        stillOpenAfterEscape = form.isVisible();

        // Focus order: Go, Redetect, the list, the memo.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.DetectButton);
        QTest::keyClick(form.DetectButton, Qt::Key_Return); // Redetect: selection cleared
        QCOMPARE(SelectedRow(form), -1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.DeviceList);
        // Selects the usable row, so that Return on the list would have something to accept if it
        // wrongly acted as Go.
        form.DeviceList->setCurrentRow(1);
        QTest::keyClick(form.DeviceList, Qt::Key_Return); // nothing on the list
        QTest::keyClick(form.DeviceList, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(form.isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.StatusMemo);
        const int lines = form.StatusMemo->blockCount();
        // The memo is editable and keeps Return for itself, which adds a line and does not end the
        // dialog.
        QTest::keyClick(form.StatusMemo, Qt::Key_Return); // a new line in the memo
        QCOMPARE(form.StatusMemo->blockCount(), lines + 1);
        QVERIFY(form.isVisible());

        form.GoButton->setFocus();
        QTest::keyClick(form.GoButton, Qt::Key_Return, Qt::ControlModifier); // not with Ctrl
        QVERIFY(form.isVisible());
        // The keypad's Enter counts as Return. Row 1 is still selected from the step on the list,
        // so this ends exec().
        QTest::keyClick(form.GoButton, Qt::Key_Enter, Qt::KeypadModifier); // row 1: accepted
    });
    QCOMPARE(form.exec(), int(QDialog::Accepted));
    QVERIFY(stillOpenAfterEscape);
    QCOMPARE(form.SelectedDevice, 1);
    QCOMPARE(beeps.count(), 1);
    QVERIFY(!driver.guardFired());
}

void DetectFormTest::closeBoxCancels() {
    ScriptSlot(0, 0x8070, "Usable");
    TDetectForm form(nullptr);
    // A value no slot has, so that a write on cancelling, be it 0 or -1, would show.
    form.SelectedDevice = -7;
    ModalDriver driver([](QWidget *dialog) { dialog->close(); });
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QCOMPARE(form.SelectedDevice, -7);
}

QTEST_MAIN(DetectFormTest)
#include "test_detect_form.moc"
