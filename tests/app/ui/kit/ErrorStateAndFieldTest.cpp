/*
 * Checks an error view that offers a retry, and a text field tied to outside state through getter
 * and setter pairs. The fixture below holds that state in plain members. A test changes a member
 * and hands the field a fresh description with update(fields()), or drives the widget and reads
 * the members back. Text crosses at once in both directions, but focus crosses only on a later
 * turn of the event loop, so focus checks come after settle().
 */
#include "Tessary/ui/kit/ErrorStateView.h"
#include "Tessary/ui/kit/KeyboardSwitchingTextField.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignText.h"

#include "tests/app/ui/kit/KitTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Runs the event loop three times without waiting, so that work queued by one pass for a later
// turn is also done.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(ErrorStateView, EveryTapRetriesAndLongTextsWrap)
{
    int retries = 0;
    const QString longMessage = QStringLiteral("The onboarding could not be resumed because the server did not answer "
                                               "in time. Check the connection and try once more.");
    ErrorStateView view(QStringLiteral("Couldn't Resume Onboarding"), longMessage, [&] { ++retries; });
    // heightForWidth() gives -1 when a widget's height does not depend on its width; the size hint
    // then stands in for it.
    view.resize(320, view.heightForWidth(320) > 0 ? view.heightForWidth(320) : view.sizeHint().height());
    view.show();
    settle();
    EXPECT_EQ(view.retryButton()->text(), QStringLiteral("Try Again"));
    EXPECT_EQ(view.retryButton()->kind(), MiniDesignActionKind::secondary);
    test::click(view.retryButton());
    test::click(view.retryButton());
    // Both clicks count because the first leaves the button enabled and not busy; a retry that
    // locked the button would stop at 1.
    EXPECT_EQ(retries, 2);
    EXPECT_TRUE(view.retryButton()->isEnabled());
    EXPECT_FALSE(view.retryButton()->busy());
    // The message wraps instead of being cut: at a narrow width it needs several lines.
    const int oneLine = view.messageView()->fontMetrics().height();
    // The bound is strict: with a font height of 16, a label asking for 32 would fail.
    EXPECT_GT(view.messageView()->heightForWidth(200), 2 * oneLine);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Couldn't Resume Onboarding"));
}

class KeyboardField : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 80);
        auto* layout = new QVBoxLayout(&window);
        // Created before the field, so it comes first in the tab order and gives the focus a place
        // to be other than the field.
        other = new QLineEdit(&window);
        layout->addWidget(other);
        field = new KeyboardSwitchingTextField(fields(), &window);
        layout->addWidget(field);
        window.show();
        // hasFocus() is true only inside the active window, so the focus tests depend on this.
        QApplication::setActiveWindow(&window);
        settle();
    }

    // Text and focus are read through the captured fixture whenever the closures run, but the
    // keyboard type and the presence of a submit action are fixed at the moment of the call. A
    // test that changes type or submit must therefore pass a new fields() to update().
    KeyboardSwitchingTextField::Fields fields()
    {
        return {QStringLiteral("(555) 123-4567"),
                {[this] { return text; }, [this](const QString& t) { text = t; }},
                type,
                QStringLiteral("telephoneNumber"),
                submit ? std::function<void()>([this] { ++submits; }) : std::function<void()>(),
                {[this] { return focused; }, [this](bool f) { focused = f; }}};
    }

    // Parent of both line edits, which it deletes; the raw pointers below own nothing.
    QWidget window;
    QLineEdit* other = nullptr;
    KeyboardSwitchingTextField* field = nullptr;
    QString text;
    bool focused = false;
    bool submit = true;
    int submits = 0;
    KeyboardType type = KeyboardType::phonePad;
};

TEST_F(KeyboardField, TextFollowsTheBindingBothWaysAndKeepsTheCaretForEqualText)
{
    EXPECT_EQ(field->placeholderText(), QStringLiteral("(555) 123-4567"));
    EXPECT_TRUE(field->inputMethodHints() & Qt::ImhDialableCharactersOnly);
    EXPECT_TRUE(field->inputMethodHints() & Qt::ImhNoAutoUppercase);
    EXPECT_EQ(field->inputMethodQuery(Qt::ImEnterKeyType).toInt(), int(Qt::EnterKeyNext));

    field->setFocus();
    for (QChar c : QStringLiteral("5551")) {
        // The event carries no key code, so the line edit goes by its text. sendEvent() delivers
        // it directly, and the binding can be checked without settle().
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &key);
    }
    EXPECT_EQ(text, QStringLiteral("5551"));

    // Position 2 is inside "5551"; setting the text again would throw the caret to the end, at 4.
    field->setCursorPosition(2);
    field->update(fields());
    EXPECT_EQ(field->cursorPosition(), 2); // same text: untouched

    text = QStringLiteral("123");
    field->update(fields());
    EXPECT_EQ(field->text(), QStringLiteral("123"));

    field->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(field, &erase);
    // A null QString also counts as empty, so this check alone could not tell the two apart.
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(text.isNull()); // the empty string, never an absent value
}

TEST_F(KeyboardField, FocusChangesWaitForTheNextTurnAndRecheckTheBinding)
{
    focused = true;
    field->update(fields());
    EXPECT_FALSE(field->hasFocus()); // deferred
    settle();
    EXPECT_TRUE(field->hasFocus());

    // Asked away and back before the deferred work runs: the work finds true and does nothing.
    focused = false;
    field->update(fields());
    focused = true;
    settle();
    EXPECT_TRUE(field->hasFocus());

    // The user moves the focus: the binding follows on a later turn.
    other->setFocus();
    // Still true although the focus has already left the field: the setter has not run yet.
    EXPECT_TRUE(focused);
    settle();
    EXPECT_FALSE(focused);
    field->setFocus();
    EXPECT_FALSE(focused);
    settle();
    EXPECT_TRUE(focused);
}

TEST_F(KeyboardField, AKeyboardChangeSwitchesAtOnceOnlyWhileEditing)
{
    type = KeyboardType::emailAddress;
    field->update(fields());
    EXPECT_EQ(field->keyboardReloads(), 0); // stored for the next edit
    EXPECT_TRUE(field->inputMethodHints() & Qt::ImhEmailCharactersOnly);

    // Focus is brought in through the binding first, because a reload is counted only while the
    // field is being edited.
    focused = true;
    field->update(fields());
    settle();
    ASSERT_TRUE(field->hasFocus());
    type = KeyboardType::numberPad;
    field->update(fields());
    // Checked without settle(): unlike focus, the keyboard switch happens inside update().
    EXPECT_EQ(field->keyboardReloads(), 1);
    field->update(fields()); // unchanged type: nothing
    EXPECT_EQ(field->keyboardReloads(), 1);
}

TEST_F(KeyboardField, ReturnRunsTheSubmitActionAndKeepsTheFocus)
{
    focused = true;
    field->update(fields());
    settle();
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &ret);
    EXPECT_EQ(submits, 1);
    // fields() now carries an empty function, so the same Return must leave the count at 1.
    submit = false;
    field->update(fields());
    QApplication::sendEvent(field, &ret);
    EXPECT_EQ(submits, 1);
    // Lets any deferred focus change happen first, so that the checks below would notice one.
    settle();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(focused);
}
