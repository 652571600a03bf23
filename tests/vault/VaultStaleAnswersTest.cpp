// Answers that come too late, for every request of the vault's screens: the stand-in holds an answer
// (made as the vault stood when the request came), then the account changes, a newer request of the
// same kind is answered, or the screen closes; released, nothing of the held answer is applied or
// shown and what the newer state put there stays.
#include "Tessary/features/vault/VaultSession.h"
#include "Tessary/features/vault/ui/NativeVaultDetailView.h"
#include "Tessary/features/vault/ui/VaultEditorPage.h"
#include "Tessary/features/vault/ui/NativeVaultFieldView.h"
#include "Tessary/features/vault/VaultListScreen.h"
#include "Tessary/features/vault/ui/NativeVaultView.h"
#include "Tessary/platform/SensitivePasteboard.h"
#include "Tessary/ui/miniapp/vault/NativeVaultPresetFields.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/support/RecordingPasteboard.h"
#include "tests/support/Wait.h"
#include "tests/vault/VaultFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <functional>

namespace tessary::test {
namespace {

using standin::VaultModule;

enum class Late { anotherAccount, newerRequest, screenClosed };

const char* nameOf(Late late)
{
    switch (late) {
    case Late::anotherAccount: return "another account";
    case Late::newerRequest: return "a newer request";
    case Late::screenClosed: return "the screen closed";
    }
    return "";
}

class VaultStaleAnswers : public VaultFixture {
protected:
    void SetUp() override
    {
        VaultFixture::SetUp();
        other = server->accounts().signIn(QStringLiteral("+15550199"));
        // The first account holds one item more than the other, so whose list is shown is plain.
        NativeVaultItem extra;
        extra.title = QStringLiteral("Only the first account's");
        extra.kind = QStringLiteral("custom");
        extra.fields = {
            NativeVaultField::make(QStringLiteral("Note"), QStringLiteral("text"), false, QStringLiteral("first"))};
        extraID = *runTask(vault->saveVaultItem(extra, token)).id;
        open();
    }
    void TearDown() override
    {
        vaultModule().held.release();
        view.reset();
        session.reset();
        VaultFixture::TearDown();
    }
    void open()
    {
        VaultSession::Services services;
        services.client = vault.get();
        services.pasteboard = &secrets;
        services.cardsAllowed = [](QString) -> QCoro::Task<bool> { co_return true; };
        services.clock = &clock;
        session = std::make_unique<VaultSession>(token, std::move(services));
        view = std::unique_ptr<NativeVaultView>(VaultListScreen::page(*session));
        view->resize(820, 700);
        view->show();
        ASSERT_TRUE(waitUntil([&] { return !view->loading() && !view->items().empty(); }));
    }
    QStringList titles() const
    {
        QStringList out;
        for (const auto& item : view->items())
            out << item.title;
        return out;
    }
    int rowTitled(const QString& title) const
    {
        for (int r = 0; r < view->model().rowCount(); ++r)
            if (view->model().index(r).data(Qt::DisplayRole).toString().startsWith(title))
                return r;
        return -1;
    }
    NativeVaultFieldView* password() const
    {
        if (!view || !view->detail())
            return nullptr;
        for (auto* row : view->detail()->rows())
            for (auto* label : row->findChildren<QLabel*>())
                if (label->text() == u"Password")
                    return row;
        return nullptr;
    }
    // Holds the stand-in's answer to the next request of the method, made as it is now.
    bool hold(const QByteArray& method, const std::function<void()>& start)
    {
        vaultModule().held.holdNextAnswer(method);
        start();
        return waitUntil([&] { return vaultModule().held.heldCount() == 1; });
    }
    // Sends the held answer and lets the client read it: a later round trip over the same client
    // comes back after it.
    void release()
    {
        vaultModule().held.release();
        runTask(vault->vaultItems(token));
        QCoreApplication::processEvents();
    }
    void switchAccount()
    {
        session->setToken(other);
        ASSERT_TRUE(waitUntil([&] { return !view->loading() && !view->items().empty(); }));
    }

    QString other;
    QString extraID;
    ManualClock clock;
    RecordingPasteboard board;
    SensitivePasteboard secrets{board, clock};
    std::unique_ptr<VaultSession> session;
    std::unique_ptr<NativeVaultView> view;
};

TEST_F(VaultStaleAnswers, TheListShowsOnlyTheAnswerStillWanted)
{
    for (const Late late : {Late::anotherAccount, Late::newerRequest, Late::screenClosed}) {
        SCOPED_TRACE(nameOf(late));
        if (!view)
            open();
        ASSERT_TRUE(hold("GET", [&] { view->screen().retry(); }));
        switch (late) {
        case Late::anotherAccount: switchAccount(); break;
        case Late::newerRequest:
            // The extra item goes; the newer list is read without it.
            runTask(vault->deleteVaultItem(extraID, token));
            view->screen().retry();
            ASSERT_TRUE(waitUntil([&] { return !view->loading() && !titles().contains(u"Only the first account's"); }));
            break;
        case Late::screenClosed: view.reset(); break;
        }
        release();
        if (view) {
            EXPECT_FALSE(titles().contains(QStringLiteral("Only the first account's")));
            EXPECT_EQ(view->items().size(), 9u);
            EXPECT_FALSE(view->loading());
        }
        view.reset();
        session.reset();
    }
}

// Put away while its list is read, the vault stops the read; shown again it reads the list anew
// rather than keep what the stopped read left. A list read whole is not read again for being shown.
TEST_F(VaultStaleAnswers, AListReadStoppedByHidingIsReadAgainOnShowing)
{
    const qsizetype reads = sent("GET", "/api/v1/vault/items");
    view->hide();
    view->show();
    EXPECT_FALSE(view->loading());
    ASSERT_TRUE(waitUntil([&] { return !view->loading(); }));
    EXPECT_EQ(sent("GET", "/api/v1/vault/items"), reads);

    ASSERT_TRUE(hold("GET", [&] { view->screen().retry(); }));
    view->hide();
    runTask(vault->deleteVaultItem(extraID, token));
    release();
    ASSERT_TRUE(waitUntil([&] { return !view->loading(); }));
    EXPECT_TRUE(titles().contains(QStringLiteral("Only the first account's")));
    view->show();
    ASSERT_TRUE(waitUntil([&] { return !view->loading() && !titles().contains(u"Only the first account's"); }));
    EXPECT_EQ(view->items().size(), 9u);
}

// Every return of the window to use reads the vault once, and leaving it reads nothing. A read under
// way when the window goes to the background is given up, and the return reads the list anew.
TEST_F(VaultStaleAnswers, EachReturnToTheWindowReadsTheVaultOnce)
{
    const auto reads = [&] { return sent("GET", "/api/v1/vault/items"); };
    for (const ScenePhase away : {ScenePhase::background, ScenePhase::inactive, ScenePhase::background}) {
        SCOPED_TRACE(scenePhaseName(away).toStdString());
        const qsizetype before = reads();
        session->setPhase(away);
        QCoreApplication::processEvents();
        EXPECT_EQ(reads(), before);
        session->setPhase(ScenePhase::active);
        ASSERT_TRUE(waitUntil([&] { return reads() == before + 1 && !view->loading(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(reads(), before + 1);
    }

    // The held answer still holds the extra item; the read after the return no longer does.
    ASSERT_TRUE(hold("GET", [&] { view->screen().retry(); }));
    const qsizetype held = reads();
    session->setPhase(ScenePhase::background);
    QCoreApplication::processEvents();
    EXPECT_EQ(reads(), held);
    runTask(vault->deleteVaultItem(extraID, token));
    release();
    ASSERT_TRUE(waitUntil([&] { return !view->loading(); }));
    EXPECT_TRUE(titles().contains(QStringLiteral("Only the first account's")));
    const qsizetype before = reads(); // the release read the list once itself
    session->setPhase(ScenePhase::active);
    ASSERT_TRUE(waitUntil([&] { return !view->loading() && !titles().contains(u"Only the first account's"); }));
    EXPECT_EQ(reads(), before + 1);
    EXPECT_EQ(view->items().size(), 9u);
}

TEST_F(VaultStaleAnswers, ARevealedValueShowsOnlyTheAnswerStillWanted)
{
    for (const Late late : {Late::anotherAccount, Late::newerRequest, Late::screenClosed}) {
        SCOPED_TRACE(nameOf(late));
        if (!view)
            open();
        view->openRow(rowTitled(QStringLiteral("Mail")));
        ASSERT_TRUE(password());
        ASSERT_TRUE(hold("POST", [&] { password()->revealButton()->click(); }));
        QString newer;
        switch (late) {
        case Late::anotherAccount:
            switchAccount();
            EXPECT_FALSE(view->detail());
            break;
        case Late::newerRequest: {
            // The window left and came back, the password changed, and it is revealed again.
            session->setPhase(ScenePhase::inactive);
            session->setPhase(ScenePhase::active);
            auto items = runTask(vault->vaultItems(token));
            auto mail = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.title == u"Mail"; });
            ASSERT_NE(mail, items.end());
            for (auto& field : mail->fields)
                if (field.label == u"Password")
                    field.value = QStringLiteral("n3w-pa55");
            runTask(vault->saveVaultItem(*mail, token));
            password()->revealButton()->click();
            ASSERT_TRUE(waitUntil([&] { return password()->secret().value().has_value(); }));
            newer = *password()->secret().value();
            EXPECT_EQ(newer, u"n3w-pa55");
            break;
        }
        case Late::screenClosed: view->back(); break;
        }
        release();
        if (late == Late::newerRequest) {
            ASSERT_TRUE(password());
            EXPECT_EQ(password()->secret().value(), newer);
            EXPECT_EQ(password()->shownValue(), newer);
        } else {
            EXPECT_FALSE(password());
        }
        EXPECT_FALSE(board.text()) << "nothing was copied";
        view.reset();
        session.reset();
    }
}

// An editor asks for its form once and sends one save at a time: a newer request of either kind is
// another editor, which is the closed one's case.
TEST_F(VaultStaleAnswers, AnEditorTakesOnlyTheFormAndTheSaveStillWanted)
{
    struct Case {
        const char* name;
        QByteArray method;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"the form of a new login", "GET",
         [&] {
             view->openNewItem();
             view->chooseTemplate(NativeVaultTemplate::login);
         }},
        {"a save", "PUT",
         [&] {
             view->openRow(rowTitled(QStringLiteral("Locker code")));
             view->detail()->editButton()->click();
             VaultEditorPage* editor = view->editor();
             NativeVaultItem draft = editor->model().draft();
             draft.title += QStringLiteral(", moved");
             editor->model().setDraft(draft);
             editor->save();
         }},
    };
    for (const Case& c : cases) {
        for (const Late late : {Late::anotherAccount, Late::screenClosed}) {
            SCOPED_TRACE(std::string(c.name) + ", " + nameOf(late));
            if (!view)
                open();
            ASSERT_TRUE(hold(c.method, c.start));
            ASSERT_TRUE(view->editor());
            VaultEditorStore* model = &view->editor()->model();
            int saved = 0;
            QObject::connect(model, &VaultEditorStore::saved, [&saved] { ++saved; });
            if (late == Late::anotherAccount) {
                switchAccount();
                EXPECT_FALSE(view->editor());
            } else {
                view.reset();
            }
            release();
            EXPECT_EQ(saved, 0);
            if (view) {
                EXPECT_FALSE(view->editor());
                for (const QString& title : titles())
                    EXPECT_FALSE(title.endsWith(u", moved")) << title.toStdString();
            }
            view.reset();
            session.reset();
        }
    }
}

} // namespace
} // namespace tessary::test
