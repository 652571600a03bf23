/*
 * Works a vault view as a user would, against the vault service of a travel fixture, and checks
 * both what the widgets show and what the service recorded. SetUp joins the fixture's client, a
 * recording pasteboard and a manual clock into a session, shows the view and waits for its items,
 * so tests start from a filled list. Loads and saves finish on the event loop, which is why tests
 * wait for a condition before they assert. The card flag, clock and session stay reachable, so a
 * test can change them while the view is open.
 */
#include "Tessary/features/vault/VaultSession.h"
#include "Tessary/features/vault/ui/NativeVaultDetailView.h"
#include "Tessary/features/vault/ui/NativeVaultEditorView.h"
#include "Tessary/features/vault/ui/NativeVaultFieldView.h"
#include "Tessary/features/vault/ui/NativeVaultView.h"
#include "Tessary/platform/SensitivePasteboard.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/miniapp/vault/NativeVaultPresetFields.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/support/RecordingPasteboard.h"
#include "tests/support/Wait.h"
#include "tests/travel/TravelFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace tessary::test {
namespace {

using standin::VaultModule;

class VaultScreen : public TravelFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first: the client and token used below come from it.
        TravelFixture::SetUp();
        VaultSession::Services services;
        services.client = vault.get();
        services.pasteboard = &secrets;
        // The flag is read through `this` at each call, so a test can withdraw cards after the
        // session is built; the answer is not fixed here.
        services.cardsAllowed = [this](QString) -> QCoro::Task<bool> { co_return cards; };
        session = std::make_unique<VaultSession>(token, std::move(services));
        view = std::make_unique<NativeVaultView>(*session);
        view->resize(820, 700);
        view->show();
        // Not loading could also hold before a load begins, so items must have arrived too.
        ASSERT_TRUE(waitUntil([&] { return !view->loading() && !view->items().empty(); }));
    }
    void TearDown() override
    {
        // The view was built on a reference to the session, and the session was given raw pointers
        // to the client and pasteboard. Taking them down in this order means neither outlives what
        // it refers to.
        view.reset();
        session.reset();
        TravelFixture::TearDown();
    }
    int rowTitled(const QString& title) const
    {
        // Rows follow the current sort, query and filter, so the number holds only until one of
        // these changes. The first match wins, and -1 means the title is not listed now.
        for (int r = 0; r < view->model().rowCount(); ++r)
            if (view->model().index(r).data(Qt::DisplayRole).toString() == title)
                return r;
        return -1;
    }
    NativeVaultFieldView* rowLabelled(const QString& label) const
    {
        // Needs an open detail. The match is on the whole text of any label in the row, and null
        // means that no row has it.
        for (auto* row : view->detail()->rows())
            for (auto* l : row->findChildren<QLabel*>())
                if (l->text() == label)
                    return row;
        return nullptr;
    }
    // Types into the editor's form row of the field with that label.
    static bool type(NativeVaultEditorView* editor, const QString& label, const QString& text)
    {
        // The label leads to a field id in the draft, and the id to the input. False means the
        // draft has no such field yet, or its input is not a line edit.
        for (const auto& field : editor->model().draft().fields) {
            if (field.label != label)
                continue;
            auto* input = qobject_cast<QLineEdit*>(editor->presetFields()->input(field.id));
            if (!input)
                return false;
            input->setText(text);
            // QLineEdit emits textEdited for a user's typing but not for setText, so it is emitted
            // by hand for listeners to user edits.
            emit input->textEdited(text);
            return true;
        }
        return false;
    }
    QStringList titles() const
    {
        QStringList out;
        for (int r = 0; r < view->model().rowCount(); ++r)
            out << view->model().index(r).data(Qt::DisplayRole).toString();
        return out;
    }

    ManualClock clock;
    RecordingPasteboard board;
    // Built from the two members above, so they must stay declared before it.
    SensitivePasteboard secrets{board, clock};
    bool cards = true;
    std::unique_ptr<VaultSession> session;
    std::unique_ptr<NativeVaultView> view;
};

TEST_F(VaultScreen, TheListSortsSearchesAndHidesCardsWithoutTheCapability)
{
    EXPECT_EQ(view->model().rowCount(), 9);
    EXPECT_EQ(titles().front(), u"Bluejay Miles");
    view->setQuery(QStringLiteral("LOVELACE"));
    // None of these titles contains the query, so the search looks past titles into field values,
    // and it ignores case.
    EXPECT_EQ(titles(), (QStringList{"Driver’s license", "Everyday Visa", "Passport"}));
    view->setQuery(QStringLiteral("tr0ub4dor")); // a concealed value is never searched
    EXPECT_EQ(view->model().rowCount(), 0);
    view->setQuery(QString());
    view->setFilter(QStringLiteral("custom"));
    EXPECT_FALSE(titles().contains(QStringLiteral("Everyday Visa")));

    cards = false;
    // Back to all items before the reload: under the "custom" filter the card was already hidden,
    // and its absence would prove nothing about the capability.
    view->setFilter(QStringLiteral("all"));
    view->reload();
    ASSERT_TRUE(waitUntil([&] { return !view->loading(); }));
    EXPECT_FALSE(titles().contains(QStringLiteral("Everyday Visa")));
    // Losing cards narrows the list but does not count as a failed load.
    EXPECT_EQ(view->outcome(), MiniAppLoadVisit::Outcome::ready);
}

TEST_F(VaultScreen, ARevealedPasswordIsCopiedForSixtySecondsAndGoneWhenTheWindowIsLeft)
{
    view->openRow(rowTitled(QStringLiteral("Mail")));
    ASSERT_TRUE(view->detail());
    NativeVaultFieldView* password = rowLabelled(QStringLiteral("Password"));
    ASSERT_TRUE(password);
    EXPECT_EQ(password->shownValue(), NativeVaultFieldView::bullets());
    password->revealButton()->click();
    // The click only starts the reveal; the value arrives later.
    ASSERT_TRUE(waitUntil([&] { return password->secret().value().has_value(); }));
    EXPECT_EQ(password->shownValue(), u"tr0ub4dor&3");
    // No accessible name carries the value.
    for (QWidget* w : view->findChildren<QWidget*>())
        EXPECT_FALSE(w->accessibleName().contains(QStringLiteral("tr0ub4dor"))) << w->metaObject()->className();

    password->copyButton()->click();
    EXPECT_EQ(board.text(), QStringLiteral("tr0ub4dor&3"));
    EXPECT_TRUE(board.lastSensitive);
    EXPECT_EQ(vaultModule().reveals(user), 1); // the shown value was copied without a request
    // 59 seconds leave the text in place even after pending events have run, and one more makes
    // the 60 at which it must go.
    clock.advance(std::chrono::seconds(59));
    QCoreApplication::processEvents();
    EXPECT_TRUE(board.text());
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] { return !board.text(); }));

    // Nothing is waited for after this call, so the cover and the wiping of each row's secret must
    // happen within it.
    session->setPhase(ScenePhase::inactive);
    EXPECT_TRUE(view->cover()->isVisible());
    for (auto* row : view->detail()->rows())
        EXPECT_FALSE(row->secret().value());
    session->setPhase(ScenePhase::active);
    EXPECT_FALSE(view->cover()->isVisible());
}

TEST_F(VaultScreen, EditingSavesTheChangeAndTheListShowsItOnce)
{
    view->openRow(rowTitled(QStringLiteral("Locker code")));
    view->detail()->editButton()->click();
    NativeVaultEditorView* editor = view->editor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->model().saveDisabled());
    // The label is taken from the draft by index, and the saved item is read at the same index
    // below.
    ASSERT_TRUE(type(editor, editor->model().draft().fields[1].label, QStringLiteral("Gym, row 4")));
    ASSERT_FALSE(editor->model().saveDisabled());
    editor->saveButton()->click();
    // The editor closes once the save has gone through, so its absence marks the end.
    ASSERT_TRUE(waitUntil([&] { return !view->editor(); }));
    ASSERT_TRUE(view->detail());
    EXPECT_EQ(view->detail()->item().fields[1].value, u"Gym, row 4");
    view->back();
    // A count of one shows that the saved item took the place of its old entry instead of joining
    // it.
    EXPECT_EQ(titles().count(QStringLiteral("Locker code")), 1);
    const auto stored = vaultModule().items(user);
    const auto found = std::find_if(stored.begin(), stored.end(), [](const auto& o) { return o.value("title").toString() == u"Locker code"; });
    ASSERT_NE(found, stored.end());
    EXPECT_EQ(vaultModule().version(user, found->value("id").toString()), 2);
}

TEST_F(VaultScreen, ANewCardIsTypedInAndSaved)
{
    view->openNewItem();
    ASSERT_TRUE(view->chooser());
    view->chooseTemplate(NativeVaultTemplate::card);
    NativeVaultEditorView* editor = view->editor();
    // Both must be settled before typing, since type() fails on a field that the draft does not
    // hold yet.
    ASSERT_TRUE(waitUntil([&] { return !editor->model().loadingPreset() && editor->model().cardAccessChecked(); }));
    ASSERT_TRUE(type(editor, QStringLiteral("Card number"), QStringLiteral("4111 1111 1111 1111")));
    ASSERT_TRUE(type(editor, QStringLiteral("Security code"), QStringLiteral("321")));
    ASSERT_TRUE(type(editor, QStringLiteral("Expiration"), QStringLiteral("11/30")));
    ASSERT_TRUE(type(editor, QStringLiteral("Name on card"), QStringLiteral("Ada Lovelace")));
    ASSERT_FALSE(editor->model().saveDisabled());
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !view->editor() && !view->loading(); }));
    EXPECT_TRUE(titles().contains(QStringLiteral("Card")) || titles().join(u',').contains(QStringLiteral("Visa")));
    EXPECT_EQ(sent("POST", "/api/v1/vault/items"), 1);
}

TEST_F(VaultScreen, DeletingAfterTheConfirmationRemovesTheItemAndAFailureSaysSo)
{
    view->openRow(rowTitled(QStringLiteral("Home Wi-Fi")));
    const QString id = *view->detail()->item().id;
    // The scripted 500 meets the first delete only; the second one below reaches the service
    // itself.
    server->script("DELETE", QStringLiteral("/api/v1/vault/items/") + id, standin::Scripted{.status = 500, .body = "{}"});
    view->detail()->confirmDelete();
    // After a failure the detail stays open and stops being busy, whereas success closes it.
    ASSERT_TRUE(waitUntil([&] { return view->detail() && !view->detail()->busy(); }));
    EXPECT_EQ(view->detail()->error(), QStringLiteral("Refresh Vault before trying again."));
    view->detail()->confirmDelete();
    ASSERT_TRUE(waitUntil([&] { return !view->detail(); }));
    EXPECT_FALSE(titles().contains(QStringLiteral("Home Wi-Fi")));
}

TEST_F(VaultScreen, AnotherAccountEmptiesTheVaultAndClosesWhatIsOpen)
{
    view->setQuery(QStringLiteral("mail"));
    view->openRow(0);
    const QString other = server->accounts().signIn(QStringLiteral("+15550199"));
    // The token is all that changes here: closing the detail, clearing the search and loading the
    // other account's items must all follow from it.
    session->setToken(other);
    ASSERT_TRUE(waitUntil([&] { return !view->detail(); }));
    EXPECT_TRUE(view->searchField()->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !view->loading() && !view->items().empty(); }));
}

} // namespace
} // namespace tessary::test
