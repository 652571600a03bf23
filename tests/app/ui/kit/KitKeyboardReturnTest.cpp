#include "Tessary/ui/kit/KitKeyboardReturn.h"
#include "tests/support/SheetLook.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

// The window with the keyboard in its field, typed in.
struct Typing {
    Typing()
    {
        field = new QLineEdit(window.over());
        field->setGeometry(20, 20, 200, 30);
        field->show();
        window.window.activateWindow();
        waitUntil([&] { return window.window.isActiveWindow(); });
        field->setFocus();
        waitUntil([&] { return field->hasFocus(); });
        QTest::keyClicks(field, QStringLiteral("ab"));
    }
    // Typed as the desktop hands keys over: to whichever window has the keyboard.
    void type(const QString& text) const
    {
        if (QWidget* focused = QApplication::focusWidget())
            QTest::keyClicks(focused, text);
    }

    ShortWindow window;
    QLineEdit* field = nullptr;
};

} // namespace

// A file dialog or a window of its own takes the keyboard as it opens, and however it goes, the window it
// opened over is active again with the keyboard in the field that had it.
TEST(KitKeyboardReturn, TheKeyboardComesBackAfterADialogOrWindowOfOurs)
{
    for (const bool accepted : {false, true}) {
        SCOPED_TRACE(accepted ? "a file chosen" : "cancelled");
        Typing typing;
        auto* dialog = new QFileDialog(typing.window.over(), QStringLiteral("Attach Files"), QDir::tempPath());
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        KitKeyboardReturn::watch(dialog);
        KitKeyboardReturn::watch(dialog);
        dialog->open();
        ASSERT_TRUE(waitUntil([&] { return dialog->isActiveWindow(); })) << "the dialog has the keyboard";
        static_cast<QDialog*>(dialog)->done(accepted ? QDialog::Accepted : QDialog::Rejected);
        ASSERT_TRUE(waitUntil([&] { return typing.window.window.isActiveWindow() && typing.field->hasFocus(); }));
        typing.type(QStringLiteral("c"));
        EXPECT_EQ(typing.field->text(), QStringLiteral("abc"));
    }

    Typing typing;
    auto* preview = new QWidget(typing.window.over(), Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->resize(300, 200);
    KitKeyboardReturn::watch(preview);
    preview->show();
    ASSERT_TRUE(waitUntil([&] { return preview->isActiveWindow(); }));
    preview->close();
    ASSERT_TRUE(waitUntil([&] { return typing.window.window.isActiveWindow() && typing.field->hasFocus(); }));
    typing.type(QStringLiteral("c"));
    EXPECT_EQ(typing.field->text(), QStringLiteral("abc"));
}

// Gone on to another window meanwhile, the user keeps it: the keyboard goes back only from a window that had it.
TEST(KitKeyboardReturn, AWindowThatLostTheKeyboardGivesNoneBack)
{
    Typing typing;
    QWidget elsewhere;
    elsewhere.setGeometry(900, 50, 200, 100);
    elsewhere.show();
    auto* dialog = new QFileDialog(typing.window.over(), QStringLiteral("Attach Files"), QDir::tempPath());
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    KitKeyboardReturn::watch(dialog);
    dialog->open();
    ASSERT_TRUE(waitUntil([&] { return dialog->isActiveWindow(); }));
    elsewhere.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return elsewhere.isActiveWindow(); }));
    dialog->reject();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(elsewhere.isActiveWindow());
    delete dialog;
}
