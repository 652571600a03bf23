/*
 * Runs the vault client, the editor store, the secret holder and the contact picker over HTTP
 * against a loopback server, so a test sees both what a call returns and which request went out.
 * The base fixture signs an account in and keeps its token; a test then runs a coroutine to its
 * end with runTask, or takes its error with failureOf, and reads the server's record or the vault
 * module's stored state. The record grows with each request, the list read inside itemTitled
 * included, so its last entry has to be read before another call is made.
 */
#include "Tessary/api/ContactsAPI.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/vault/VaultContactPickerStore.h"
#include "TessaryCore/vault/VaultEditorStore.h"
#include "TessaryCore/vault/NativeVaultSecret.h"
#include "tests/support/Wait.h"
#include "tests/vault/VaultFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tessary::test {
namespace {

using standin::Scripted;
using standin::VaultModule;

class VaultOverHTTP : public VaultFixture {
protected:
    // Reads the list from the server at each call, so it reflects what is stored now and adds a
    // request to the record. A missing title fails the test without stopping it and gives back an
    // empty item.
    NativeVaultItem itemTitled(const QString& title)
    {
        for (const auto& item : runTask(vault->vaultItems(token)))
            if (item.title == title)
                return item;
        ADD_FAILURE() << "no item " << title.toStdString();
        return {};
    }
    // Needs at least one recorded request. A body that is not JSON gives an empty object, so it
    // shows up as missing keys. QJsonObject sorts its keys, which is why key order is checked on
    // the raw bytes instead.
    QJsonObject lastBody() const { return QJsonDocument::fromJson(server->requests().back().body).object(); }
};

TEST_F(VaultOverHTTP, TheListHoldsEveryTemplateWithoutConcealedValuesAndCardsOnlyWhenAllowed)
{
    const auto items = runTask(vault->vaultItems(token));
    QSet<QString> templates;
    for (const auto& item : items) {
        // An item without a template would enter the set as an empty string and raise the count of
        // 8 below.
        templates.insert(item.template_.value_or(QString()));
        for (const auto& field : item.fields)
            EXPECT_TRUE(!field.concealed || !field.value) << item.title.toStdString();
    }
    EXPECT_EQ(templates.size(), 8);
    EXPECT_TRUE(templates.contains(QStringLiteral("card")));

    server->module<standin::ConnectionsModule>().vaultCards = false;
    for (const auto& item : runTask(vault->vaultItems(token)))
        EXPECT_FALSE(item.isCard());
}

TEST_F(VaultOverHTTP, RevealSendsTheIdsAsReceivedAndAnswersOneValue)
{
    const NativeVaultItem mail = itemTitled(QStringLiteral("Mail"));
    // The same id in capitals. A client that parsed the id and wrote it out again in lower case
    // would fail the comparison of the target.
    const QString upper = mail.id->toUpper();
    EXPECT_EQ(runTask(vault->revealVaultField(upper, mail.fields[1].id, token)), u"tr0ub4dor&3");
    // This local hides the fixture's sent() for the rest of the test.
    const auto sent = server->requests().back();
    EXPECT_EQ(sent.target,
              "/api/v1/vault/items/" + upper.toUtf8() + "/fields/" + mail.fields[1].id.toUtf8() + "/reveal");
    EXPECT_EQ(sent.body, "{}");
    EXPECT_EQ(vaultModule().reveals(user), 1);

    server->clearRequests();
    // One id that is no UUID, one UUID with its hyphens taken out, and a field id whose slashes
    // and dots would change the path. Each has to fail before a request is built, which the
    // cleared record shows.
    for (const auto& [itemID, fieldID] :
         {std::pair{QStringLiteral("abc"), mail.fields[1].id},
          std::pair{QString(*mail.id).remove(u'-'), mail.fields[1].id}, std::pair{*mail.id, QStringLiteral("../../x")}})
        EXPECT_TRUE(isInvalidURL(failureOf(vault->revealVaultField(itemID, fieldID, token))));
    EXPECT_TRUE(server->requests().isEmpty());

    // A status of 200 is not enough: the body is valid JSON without the value the client decodes,
    // and that must surface as a decoding error and not as an empty secret.
    server->script("POST", QStringLiteral("/api/v1/vault/items/%1/fields/%2/reveal").arg(*mail.id, mail.fields[1].id),
                   Scripted{.status = 200, .body = R"({"secret":"x"})"});
    const auto api = caughtAPIError(failureOf(vault->revealVaultField(*mail.id, mail.fields[1].id, token)));
    ASSERT_TRUE(api);
    EXPECT_EQ(api->kind(), APIError::Kind::decodingError);
}

TEST_F(VaultOverHTTP, SavesSendTheEncodersKeysAndReallyChangeTheItem)
{
    NativeVaultItem mail = itemTitled(QStringLiteral("Mail"));
    mail.title = QStringLiteral("  Mail at work \n");
    // Set to show that it stays behind: the keys listed below hold no person name.
    mail.person_name = QStringLiteral("Ada");
    const auto stored = runTask(vault->saveVaultItem(mail, token));
    EXPECT_EQ(stored.title, u"Mail at work");
    const auto put = server->requests().back();
    EXPECT_EQ(put.method, "PUT");
    EXPECT_TRUE(put.header("Accept").isEmpty());
    const QJsonObject body = lastBody();
    EXPECT_EQ(body.keys(), (QStringList{"additional_websites", "contact_id", "fields", "kind", "template", "title"}));
    // value() gives Undefined for a missing key, and isNull() is false for that, so this passes
    // only when the key was sent with an explicit null.
    EXPECT_TRUE(body.value("contact_id").isNull());
    EXPECT_EQ(body.value("additional_websites").toArray(), QJsonArray());
    // Key order as the encoder writes it.
    EXPECT_TRUE(put.body.startsWith(R"({"title":"Mail at work","kind":"login","contact_id":null,"fields":)"));
    EXPECT_EQ(vaultModule().version(user, *mail.id), 2);
    // The concealed password travelled without a value and is still the stored one.
    EXPECT_EQ(runTask(vault->revealVaultField(*mail.id, mail.fields[1].id, token)), u"tr0ub4dor&3");

    NativeVaultItem note;
    note.title = QStringLiteral("Gate code");
    note.kind = QStringLiteral("custom");
    note.template_ = QStringLiteral("custom");
    note.fields = {
        NativeVaultField::make(QStringLiteral("Code"), QStringLiteral("text"), true, QStringLiteral("1234"))};
    // Set to see it dropped: this item is no login, and its body must lack the key altogether,
    // where the login above sent an empty array.
    note.additional_websites = std::vector<QString>{QStringLiteral("https://x.example")};
    const auto created = runTask(vault->saveVaultItem(note, token));
    EXPECT_TRUE(created.id);
    EXPECT_EQ(server->requests().back().method, "POST");
    EXPECT_EQ(server->requests().back().header("Accept"), "application/json");
    EXPECT_FALSE(lastBody().contains("additional_websites"));
}

TEST_F(VaultOverHTTP, InvalidItemsAndIdsSendNothing)
{
    NativeVaultItem mail = itemTitled(QStringLiteral("Mail"));
    // Cleared after itemTitled, whose own list request would otherwise be in the record that must
    // end up empty.
    server->clearRequests();
    NativeVaultItem badID = mail;
    badID.id = QStringLiteral("42");
    EXPECT_TRUE(isInvalidURL(failureOf(vault->saveVaultItem(badID, token))));
    NativeVaultItem blank = mail;
    blank.title = QStringLiteral("   ");
    EXPECT_TRUE(isInvalidURL(failureOf(vault->saveVaultItem(blank, token))));
    EXPECT_TRUE(isInvalidURL(failureOf(vault->deleteVaultItem(QStringLiteral("a/b"), token))));
    EXPECT_TRUE(server->requests().isEmpty());
}

TEST_F(VaultOverHTTP, ASaveStoredButAnsweredWithAFailureIsNeverSentAgainFromThatEditor)
{
    VaultEditorStore editor(itemTitled(QStringLiteral("Mail")), NativeVaultTemplate::login);
    auto draft = editor.draft();
    draft.title = QStringLiteral("Mail 2");
    editor.setDraft(draft);
    // The server stores the change and then answers with a failure, so the editor cannot tell
    // whether the save took effect. The second save below must therefore send nothing, and the
    // count of PUTs stays at 1.
    vaultModule().saveFailsAfterApplying = true;
    runTask(editor.save(token, *vault, [] { return true; }));
    EXPECT_TRUE(editor.uncertain());
    EXPECT_EQ(editor.error(), VaultEditorStore::unconfirmed());
    EXPECT_EQ(itemTitled(QStringLiteral("Mail 2")).title, u"Mail 2"); // it was stored
    runTask(editor.save(token, *vault, [] { return true; }));
    EXPECT_EQ(sent("PUT", "/api/v1/vault/items/"), 1);
}

TEST_F(VaultOverHTTP, DeleteSucceedsOnAnEmptyAnswerAndTheItemIsGone)
{
    const NativeVaultItem mail = itemTitled(QStringLiteral("Mail"));
    runTask(vault->deleteVaultItem(*mail.id, token));
    for (const auto& item : runTask(vault->vaultItems(token)))
        EXPECT_NE(item.id, mail.id);
}

TEST_F(VaultOverHTTP, TheRevealedValueHolderCopiesWithoutKeeping)
{
    const NativeVaultItem mail = itemTitled(QStringLiteral("Mail"));
    std::vector<QString> copies;
    NativeVaultSecret secret([&](const QString& v) { copies.push_back(v); });
    // Loaded with true, the value goes to the callback once and the holder is left empty.
    runTask(secret.load(*mail.id, mail.fields[1].id, token, true, *vault, [] { return true; }));
    EXPECT_EQ(copies, std::vector<QString>{QStringLiteral("tr0ub4dor&3")});
    EXPECT_FALSE(secret.value());
}

TEST_F(VaultOverHTTP, TheContactPickerPagesThroughTheSavedContactsByFifty)
{
    ContactsAPI contacts(*client);
    ManualClock clock;
    clock.setAutoAdvance(true);
    // The callbacks use contacts and the clock by reference, so both are declared before the
    // picker and outlive it.
    VaultContactPickerStore picker(
        [&](QString t, QString query, int offset) {
            return contacts.contactPage(NativeContactSource::quibb, std::move(query), offset, QString(), std::move(t));
        },
        [&] { return std::optional<QString>(token); }, clock);
    picker.load(true, {});
    ASSERT_TRUE(waitUntil([&] { return !picker.loading(); }));
    ASSERT_FALSE(picker.error());
    EXPECT_EQ(picker.contacts().size(), 50u);
    EXPECT_TRUE(picker.more());
    EXPECT_EQ(sent("GET", "/api/v1/contacts/saved?query=&offset=0&limit=50"), 1);
    for (const auto& contact : picker.contacts())
        EXPECT_EQ(contact.source, NativeContactSource::quibb);
    // The next offset is the number of contacts already listed: 50 after the first page.
    picker.loadMore();
    ASSERT_TRUE(waitUntil([&] { return !picker.loading(); }));
    EXPECT_EQ(picker.contacts().size(), 100u);
    EXPECT_EQ(sent("GET", "offset=50&limit=50"), 1);

    server->script("GET", QStringLiteral("/api/v1/contacts/saved"), Scripted{.status = 500, .body = "{}"});
    picker.loadMore();
    ASSERT_TRUE(waitUntil([&] { return !picker.loading(); }));
    EXPECT_EQ(picker.error(), VaultContactPickerStore::failed());
    EXPECT_EQ(picker.contacts().size(), 100u); // what was listed stays
}

TEST_F(VaultOverHTTP, ThePickersRowsGrowByEachPageAndStartOverWithANewSearchOrAccount)
{
    ContactsAPI contacts(*client);
    ManualClock clock;
    clock.setAutoAdvance(true);
    VaultContactPickerStore picker(
        [&](QString t, QString query, int offset) {
            return contacts.contactPage(NativeContactSource::quibb, std::move(query), offset, QString(), std::move(t));
        },
        [&] { return std::optional<QString>(token); }, clock);
    std::vector<RowChange> heard;
    // Gathers the changes in the order they are signalled. The second page must come as 50 rows
    // inserted at 50, so a view keeps the rows it has.
    QObject::connect(
        &picker, &VaultContactPickerStore::rowsChanged, &picker,
        [&](const std::vector<RowChange>& changes) { heard.insert(heard.end(), changes.begin(), changes.end()); });
    using Kind = RowChange::Kind;
    picker.load(true, {});
    ASSERT_TRUE(waitUntil([&] { return !picker.loading(); }));
    picker.loadMore();
    ASSERT_TRUE(waitUntil([&] { return !picker.loading(); }));
    EXPECT_EQ(heard, (std::vector<RowChange>{{Kind::inserted, 0, 50}, {Kind::inserted, 50, 50}}));

    heard.clear();
    picker.setQuery(QStringLiteral("no such name"));
    picker.load(true, {});
    ASSERT_TRUE(waitUntil([&] { return !picker.loading(); }));
    EXPECT_EQ(heard, (std::vector<RowChange>{{Kind::reset, 0, 0}})) << "nothing matches: the list only starts over";
    // Fills the list again, so that the change of account has rows to drop.
    picker.setQuery(QString());
    picker.load(true, {});
    ASSERT_TRUE(waitUntil([&] { return !picker.loading(); }));
    heard.clear();
    picker.accountChanged();
    EXPECT_EQ(heard, (std::vector<RowChange>{{Kind::reset, 0, 0}}));
    EXPECT_TRUE(picker.contacts().empty());
}

} // namespace
} // namespace tessary::test
