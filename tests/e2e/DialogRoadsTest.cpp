// The application's questions and file dialogs by keyboard alone: a question that deletes opens with its
// cancel holding the keyboard, so a reflex Return, or Escape, keeps the file, and only a choice made on
// purpose (Tab to the action, Space) deletes it; after each question and each file dialog, the keys go
// on where they went before, with no press to bring them back.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/FilesModule.h"

#include <QFile>

namespace tessary::e2e {
namespace {

class DialogRoads : public Road {
protected:
    bool hasFile(const QString& name)
    {
        for (const auto& file : server->module<standin::FilesModule>().files(signedInUser()))
            if (file.json.value(u"filename").toString() == name)
                return true;
        return false;
    }
    // The element named `name` inside the dialog's frame.
    static std::optional<Element> inside(App& app, const Element& dialog, const QString& name)
    {
        for (const Element& e : app.elements())
            if (e.role == u"push button" && e.name == name && dialog.rect.contains(e.rect))
                return e;
        return std::nullopt;
    }
    bool focusedInside(App& app, const Match& dialog, const QString& name)
    {
        return app.waitUntil([&] {
            const auto shown = app.find(dialog);
            const auto button = shown ? inside(app, *shown, name) : std::nullopt;
            return button && button->focused;
        });
    }

    // A corner of the screen outside the window: the keys follow the keyboard, never the pointer.
    const QPoint away{2, 2};
};

TEST_F(DialogRoads, DeletingAFileTakesAChoiceMadeOnPurpose)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    ASSERT_TRUE(openTile(app, QStringLiteral("Files")));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Notes.txt"), QStringLiteral("push button"))))
        << app.dump().toStdString();
    const Match question = Match::named(QStringLiteral("Delete this file? Delivered and downloaded copies remain."),
                                        QStringLiteral("dialog"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Delete file")))) << app.dump().toStdString();
    const auto asked = app.waitFor(question);
    ASSERT_TRUE(asked) << app.dump().toStdString();
    shot(QStringLiteral("delete-file-asks"));
    // Cancel holds the keyboard, and stands where every alert's cancel stands: first in a row, last in a column.
    ASSERT_TRUE(focusedInside(app, question, QStringLiteral("Cancel"))) << app.dump().toStdString();
    const auto cancel = inside(app, *asked, QStringLiteral("Cancel"));
    const auto remove = inside(app, *asked, QStringLiteral("Delete file"));
    ASSERT_TRUE(cancel && remove) << app.dump().toStdString();
    if (cancel->rect.top() == remove->rect.top())
        EXPECT_LT(cancel->rect.left(), remove->rect.left());
    else
        EXPECT_GT(cancel->rect.top(), remove->rect.top());

    // A reflex Return keeps the file, and so does Escape. Each time the keyboard is back on the page's
    // "Delete file", where Space asks again.
    desktop->moveTo(away);
    for (const char* keep : {"Return", "Escape"}) {
        SCOPED_TRACE(keep);
        desktop->key(QString::fromLatin1(keep));
        ASSERT_TRUE(app.waitGone(question)) << app.dump().toStdString();
        EXPECT_TRUE(hasFile(QStringLiteral("Notes.txt")));
        desktop->key(QStringLiteral("space"));
        ASSERT_TRUE(app.waitFor(question)) << app.dump().toStdString();
        ASSERT_TRUE(focusedInside(app, question, QStringLiteral("Cancel"))) << app.dump().toStdString();
    }

    // Chosen on purpose: Tab to "Delete file", then Space.
    desktop->key(QStringLiteral("Tab"));
    ASSERT_TRUE(focusedInside(app, question, QStringLiteral("Delete file"))) << app.dump().toStdString();
    desktop->key(QStringLiteral("space"));
    ASSERT_TRUE(app.waitGone(question)) << app.dump().toStdString();
    EXPECT_TRUE(app.waitUntil([&] { return !hasFile(QStringLiteral("Notes.txt")); })) << app.dump().toStdString();
}

// File › Attach File… (Ctrl+Shift+A) opens the file dialog over the chat; whether it is cancelled or a file
// is chosen, typing goes on into the message, with no press to bring the keys back.
TEST_F(DialogRoads, TheKeysGoOnIntoTheMessageAfterAttachFile)
{
    const QString report = QDir(desktop->homePath()).filePath(QStringLiteral("report.txt"));
    {
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Quarterly numbers\n");
    }
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    const Match message = Match::named(QStringLiteral("Message"), QStringLiteral("text"));
    ASSERT_TRUE(app.typeInto(message, QStringLiteral("hello"))) << app.dump().toStdString();
    const auto says = [&](const QString& text) { return fieldHolds(app, text); };
    ASSERT_TRUE(says(QStringLiteral("hello"))) << app.dump().toStdString();
    const Match dialog = Match::named(QStringLiteral("Attach Files"), QStringLiteral("dialog"));

    desktop->key(QStringLiteral("ctrl+shift+a"));
    ASSERT_TRUE(app.waitFor(dialog)) << app.dump().toStdString();
    shot(QStringLiteral("attach-file-dialog"));
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitGone(dialog)) << app.dump().toStdString();
    desktop->moveTo(away);
    desktop->type(QStringLiteral(" there"));
    ASSERT_TRUE(says(QStringLiteral("hello there"))) << app.dump().toStdString();

    // A file chosen by its name, typed in the dialog's name field, which has the keyboard as it opens.
    desktop->key(QStringLiteral("ctrl+shift+a"));
    ASSERT_TRUE(app.waitFor(dialog)) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("File name")), 30000)) << app.dump().toStdString();
    desktop->key(QStringLiteral("ctrl+a"));
    desktop->type(report);
    desktop->key(QStringLiteral("Return"));
    ASSERT_TRUE(app.waitGone(dialog)) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("report.txt")))) << app.dump().toStdString();
    desktop->moveTo(away);
    desktop->type(QStringLiteral("!"));
    ASSERT_TRUE(says(QStringLiteral("hello there!"))) << app.dump().toStdString();
    shot(QStringLiteral("attach-file-keys-back"));
}

} // namespace
} // namespace tessary::e2e
