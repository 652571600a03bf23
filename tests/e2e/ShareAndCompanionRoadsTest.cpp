// Sharing into Quibb from the command line, then Quibb on the desktop: the floating companion takes a
// file dragged onto it for the chat, shows the reply that came while the user was away, and ends when
// it is turned off.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/SideChatModule.h"

#include <QImage>

namespace tessary::e2e {
namespace {

class ShareAndCompanionRoads : public Road {
protected:
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Presses, moves in small steps with time for the drag to start and cross, and releases.
    void slowDrag(QPoint from, QPoint to)
    {
        desktop->press(from);
        settle(150);
        constexpr int steps = 24;
        for (int i = 1; i <= steps; ++i) {
            desktop->moveTo(from + (to - from) * i / steps);
            settle(40);
        }
        settle(300);
        shot(QStringLiteral("companion-dragging"));
        desktop->release(to);
        settle(300);
    }
};

TEST_F(ShareAndCompanionRoads, ShareIntoANewSideChatThenTheCompanionTakesADropAndShowsTheReply)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));

    // tessary-share photo.jpg notes.pdf gate.txt, to a new side chat: the text file is shared as its text.
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(0x3C, 0x8D, 0x5A));
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(picture.save(photo, "JPEG"));
    const QString notes = write(QStringLiteral("notes.pdf"), "%PDF-1.4\n% the notes\n");
    const QString gate = write(QStringLiteral("gate.txt"), "Gate B12, boarding 9:40\n");
    // The share talks to the backend the application is configured for, and trusts what it trusts.
    apps.push_back(std::make_unique<App>(*desktop, QStringLiteral(TESSARY_SHARE_EXECUTABLE),
                                         QStringList{photo, notes, gate}, appEnvironment()));
    App& share = *apps.back();
    const QString started = share.start();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString() << share.dump().toStdString();
    ASSERT_TRUE(share.click(Match::button(QStringLiteral("Main chat")))) << share.dump().toStdString();
    shot(QStringLiteral("share-picker"));
    ASSERT_TRUE(share.click(Match::named(QStringLiteral("New side chat"), QStringLiteral("list item"))))
        << share.dump().toStdString();
    ASSERT_TRUE(share.waitFor(Match::button(QStringLiteral("New side chat")))) << "the picker closed on the choice";
    // The files are read beside the chat list: the picker can be done with before the text is in.
    EXPECT_TRUE(share.waitUntil([&] { return share.shownText().contains(QStringLiteral("Gate B12, boarding 9:40")); }))
        << share.dump().toStdString();
    shot(QStringLiteral("share-sheet"));
    ASSERT_TRUE(share.click(Match::button(QStringLiteral("Send"))));
    ASSERT_TRUE(share.waitUntil([&] { return !share.running(); }, 30000)) << share.dump().toStdString();
    EXPECT_EQ(share.exitCode(), 0) << share.output().toStdString();

    // The stand-in's new side chat holds the turn, with both files.
    const auto chats = server->module<standin::SideChatModule>().chats(signedInUser());
    ASSERT_EQ(chats.size(), 2u);
    const QString sideChat = chats.back().value(QStringLiteral("id")).toString();
    QList<standin::RecordedRequest> turns;
    for (const auto& r : server->requests())
        if (r.target.startsWith("/api/v1/conversations/turns"))
            turns << r;
    ASSERT_EQ(turns.size(), 1);
    EXPECT_EQ(turns[0].target, "/api/v1/conversations/turns?chat_id=" + sideChat.toUpper().toUtf8());
    EXPECT_EQ(turns[0].body.count("name=\"attachments\""), 2);
    EXPECT_TRUE(turns[0].body.contains("filename=\"notes.pdf\""));
    EXPECT_TRUE(turns[0].body.contains("Content-Type: image/jpeg"));
    EXPECT_TRUE(turns[0].body.contains("Gate B12, boarding 9:40"));

    // Settings › "Show Quibb on the desktop": the companion floats on the desktop.
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Message"), QStringLiteral("text"))))
        << "back in the application's window";
    desktop->key(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Show Quibb on the desktop"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    App companion(*desktop, QString());
    const QString attached = companion.attach(QStringLiteral("QuibbCompanion"));
    shot(QStringLiteral("companion-on"));
    ASSERT_TRUE(attached.isEmpty()) << attached.toStdString() << app.dump().toStdString();
    const auto character = companion.waitFor(Match::button(QStringLiteral("Open Quibb chat")));
    ASSERT_TRUE(character) << companion.dump().toStdString();
    EXPECT_TRUE(QRect(QPoint(), desktop->screenSize()).contains(character->rect)) << "fully on the screen";
    desktop->key(QStringLiteral("Escape"));
    shot(QStringLiteral("companion"));

    // A file dragged from another window onto it lands in the chat's composer.
    const QString dropped = write(QStringLiteral("notes-for-quibb.txt"), "Three things to remember.\n");
    App source(*desktop, QStringLiteral(TESSARY_DRAG_SOURCE), {dropped});
    ASSERT_TRUE(source.start().isEmpty());
    const auto handle = source.waitFor(Match::named(QStringLiteral("Drag me")));
    ASSERT_TRUE(handle) << source.dump().toStdString();
    slowDrag(handle->rect.center(), character->rect.center());
    // The application comes to the front; the drop waits for the user to be back in it.
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Message"), QStringLiteral("text"))));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("notes-for-quibb.txt"))))
        << app.output().toStdString() << companion.dump().toStdString() << source.output().toStdString();
    shot(QStringLiteral("companion-drop"));

    // The user sends it and goes to another window; the reply waits in the companion's bubble.
    server->module<standin::ConversationModule>().replyStepMs = 1500;
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Message"), QStringLiteral("text")),
                             QStringLiteral("Summarize the notes")));
    desktop->key(QStringLiteral("Return"));
    desktop->click(handle->rect.center());
    ASSERT_TRUE(companion.waitFor(
        Match::containing(QStringLiteral("You said: Summarize the notes"), QStringLiteral("push button")), 40000))
        << companion.dump().toStdString();
    shot(QStringLiteral("companion-reply"));

    // Off: the companion's process ends within two seconds.
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Message"), QStringLiteral("text"))));
    desktop->key(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Show Quibb on the desktop"), QStringLiteral("check box"))));
    EXPECT_TRUE(companion.waitGone(Match::button(QStringLiteral("Open Quibb chat")), 2500))
        << companion.dump().toStdString();
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace tessary::e2e
