/*
 * Opens confirmation alerts over a test window and checks where the actions stand, which widget
 * holds the keyboard and what the keys do. The layout test compares button rectangles in the
 * alert's coordinates. The two keyboard tests send keys to whatever widget has the focus, so they
 * first wait for the window and then the alert to become active. Buttons and fields are added in
 * differing orders, and the outcome must not depend on that order.
 */
#include "Tessary/ui/kit/KitAlert.h"
#include "tests/support/SheetLook.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

using Role = KitAlert::Role;

struct Action {
    const char* title;
    Role role;
};

// Finds a button by its exact text and gives null when there is none; with equal titles the first
// one wins, so the tests keep titles distinct within an alert.
QAbstractButton* named(const KitAlert& alert, const QString& title)
{
    for (QAbstractButton* button : alert.buttons())
        if (button->text() == title)
            return button;
    return nullptr;
}

// The alert shown over the window, holding the keyboard.
bool shownWithTheKeys(KitAlert& alert)
{
    // open() returns at once, where exec() would block, so the test can go on to press keys.
    alert.open();
    return waitUntil([&] { return alert.isActiveWindow() && alert.focusWidget(); });
}

// The key goes to the real focus widget rather than a chosen button, which is what lets the tests
// see who holds the keyboard. Call it only after shownWithTheKeys() has succeeded, since
// focusWidget() is null when nothing has the focus.
void press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace

// Whatever order a screen adds them in, the two actions stand one way by role: side by side, cancel first
// and the action after it; one above the other, the action on top and cancel under it.
TEST(KitAlert, TwoActionsStandOneWayByRole)
{
    // Each row holds exactly one cancel, which the lookup by role below relies on. The "Keep
    // editing" and "Discard changes" pair appears in both orders with the same expected result.
    const struct {
        Action first, second;
        bool stacked;
    } cases[] = {
        {{"Cancel", Role::cancel}, {"Enable", Role::confirm}, false},
        {{"Delete", Role::destructive}, {"Cancel", Role::cancel}, false},
        {{"Discard changes", Role::destructive}, {"Keep editing", Role::cancel}, true},
        {{"Keep editing", Role::cancel}, {"Discard changes", Role::destructive}, true},
        {{"Cancel", Role::cancel}, {"Save and start new chat", Role::confirm}, true},
        {{"Disconnect and delete synced data", Role::destructive}, {"Cancel", Role::cancel}, true},
    };
    ShortWindow window(QSize(1280, 800));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.title);
        SCOPED_TRACE(c.second.title);
        KitAlert alert(QStringLiteral("Sure?"), QString(), window.over());
        alert.addButton(QString::fromUtf8(c.first.title), c.first.role);
        alert.addButton(QString::fromUtf8(c.second.title), c.second.role);
        alert.show();
        // Lets the layout settle before any geometry is read.
        QCoreApplication::processEvents();
        // Sorts the pair by role instead of position: in the "Delete", "Cancel" row the first
        // entry is not the cancel, so the second is taken as cancelled and the first as the
        // action.
        const Action& cancelled = c.first.role == Role::cancel ? c.first : c.second;
        const Action& action = c.first.role == Role::cancel ? c.second : c.first;
        QAbstractButton* cancel = named(alert, QString::fromUtf8(cancelled.title));
        QAbstractButton* other = named(alert, QString::fromUtf8(action.title));
        ASSERT_TRUE(cancel && other);
        EXPECT_EQ(alert.actionsStacked(), c.stacked);
        // mapTo() brings both buttons into the alert's coordinates, so they compare correctly even
        // if they sit in nested widgets.
        const QRect at(cancel->mapTo(&alert, QPoint()), cancel->size());
        const QRect otherAt(other->mapTo(&alert, QPoint()), other->size());
        EXPECT_FALSE(at.intersects(otherAt));
        if (c.stacked) {
            EXPECT_GT(at.top(), otherAt.top()) << "cancel under the action";
            EXPECT_EQ(at.left(), otherAt.left());
        } else {
            EXPECT_LT(at.left(), otherAt.left()) << "cancel before the action";
            EXPECT_EQ(at.top(), otherAt.top());
        }
        // shownButtons() has to follow the places on screen, not the order of adding: cancel is at
        // 0 side by side and at 1 when stacked.
        EXPECT_EQ(alert.shownButtons().indexOf(cancel), c.stacked ? 1 : 0);
    }
}

// As a confirmation opens, cancel holds the keyboard whatever order it was added in: Return, Space and
// Escape each close it as cancelled. Tab moves to the action, which Space takes; Return takes it only when
// it loses nothing, and never a destructive one.
TEST(KitAlert, TheKeysTakeTheCancelAsItOpensAndReturnNeverTheDestructiveAction)
{
    ShortWindow window;
    window.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
    for (const Role role : {Role::destructive, Role::confirm}) {
        for (const bool cancelFirst : {true, false}) {
            SCOPED_TRACE(role == Role::destructive ? "destructive" : "confirm");
            SCOPED_TRACE(cancelFirst ? "cancel added first" : "cancel added last");
            // Every key closes its alert, so each try needs a new one; each pairing of role and
            // order goes through five.
            const auto make = [&] {
                auto alert = std::make_unique<KitAlert>(QStringLiteral("Delete file?"), QString(), window.over());
                if (cancelFirst)
                    alert->addButton(QStringLiteral("Cancel"), Role::cancel);
                alert->addButton(QStringLiteral("Delete file"), role);
                if (!cancelFirst)
                    alert->addButton(QStringLiteral("Cancel"), Role::cancel);
                return alert;
            };
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Escape}) {
                SCOPED_TRACE(int(key));
                const auto alert = make();
                ASSERT_TRUE(shownWithTheKeys(*alert));
                EXPECT_EQ(alert->focusWidget(), named(*alert, QStringLiteral("Cancel")));
                // The spy is attached before the key is pressed, or a rejection sent straight away
                // would be missed.
                QSignalSpy rejected(alert.get(), &QDialog::rejected);
                press(key);
                ASSERT_TRUE(waitUntil([&] { return rejected.count() == 1; }));
                EXPECT_FALSE(alert->isVisible());
                // Escape is held only to the rejection, not to naming a clicked button.
                if (key != Qt::Key_Escape)
                    EXPECT_EQ(alert->clickedButton(), named(*alert, QStringLiteral("Cancel")));
            }

            const auto alert = make();
            ASSERT_TRUE(shownWithTheKeys(*alert));
            QSignalSpy accepted(alert.get(), &QDialog::accepted);
            // Cancel has the focus on opening, so a single Tab reaches the action.
            press(Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), named(*alert, QStringLiteral("Delete file")));
            press(Qt::Key_Return);
            // With a destructive action there is no signal to wait for, so pending events are run
            // once and the count must still be 0.
            QCoreApplication::processEvents();
            EXPECT_EQ(accepted.count(), role == Role::destructive ? 0 : 1);
            if (role == Role::destructive) {
                EXPECT_TRUE(alert->isVisible()) << "Return leaves the destructive action alone";
                press(Qt::Key_Space);
                ASSERT_TRUE(waitUntil([&] { return accepted.count() == 1; }));
            }
            // Holds for both roles: the confirm action was taken by Return, the destructive one by
            // Space.
            EXPECT_EQ(alert->clickedButton(), named(*alert, QStringLiteral("Delete file")));
        }
    }
}

// An alert with a field opens with the keyboard in it, whenever the field was added, and Tab goes on
// through the actions the way they stand.
TEST(KitAlert, AFieldHoldsTheKeyboardAndTabFollowsTheActions)
{
    ShortWindow window;
    window.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
    for (const bool fieldFirst : {true, false}) {
        SCOPED_TRACE(fieldFirst ? "the field added first" : "the field added last");
        KitAlert alert(QStringLiteral("Rename chat"), QString(), window.over());
        // Null here means that the field is still to be added, after the buttons.
        QLineEdit* field = fieldFirst ? alert.addField(QStringLiteral("Chat name")) : nullptr;
        // Save is added before Cancel, yet Tab is expected to reach Cancel first: the two stand
        // side by side, where cancel comes first.
        QAbstractButton* save = alert.addButton(QStringLiteral("Save"), Role::confirm);
        QAbstractButton* cancel = alert.addButton(QStringLiteral("Cancel"), Role::cancel);
        if (!field)
            field = alert.addField(QStringLiteral("Chat name"));
        ASSERT_TRUE(shownWithTheKeys(alert));
        EXPECT_EQ(alert.focusWidget(), field);
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), cancel);
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), save);
    }
}
