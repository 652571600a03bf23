/*
 * These tests drive VaultEditorStore the way an editor screen would: build it from a stored item
 * or from none, replace the draft or call an edit method, then read back flags such as hasChanges,
 * saveDisabled, busy and uncertain. Saves and form requests go to a FakeVaultClient, which holds
 * them until the test answers or fails them, so a test can act while a request is in flight. An
 * answer takes effect later, so tests wait for busy or loadingPreset to drop before checking the
 * result. The fixture shares one client and one session flag within a test, and whatever is still
 * held at the end is settled in TearDown.
 */
#include "TessaryCore/vault/VaultEditorStore.h"
#include "tests/core/vault/FakeVaultClient.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

const QString editorToken = QStringLiteral("tok");

// A null value pointer gives an absent value, the state of a secret that has not been revealed,
// whereas "" gives a value that is present but empty. The store treats the two differently, so
// keep them apart. The type is "text" for each field built here, the website too; what sets the
// fields apart is the role.
NativeVaultField roleField(const char* id, const char* label, const char* role, bool concealed, const char* value)
{
    return NativeVaultField{QString::fromLatin1(id),
                            QString::fromLatin1(label),
                            QStringLiteral("text"),
                            concealed,
                            value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt,
                            QString::fromLatin1(role)};
}

// A stored login whose password arrived concealed, as the list delivers it.
NativeVaultItem storedLogin()
{
    // Tests address these fields by position: 0 is the username, 1 the password and 2 the website.
    // Changing the order silently changes what their edits mean.
    NativeVaultItem item;
    item.id = QStringLiteral("5b1d3e0a-1111-4222-8333-944455556666");
    item.title = QStringLiteral("Mail");
    item.kind = QStringLiteral("login");
    item.template_ = QStringLiteral("login");
    item.fields = {
        roleField("0f8fad5b-d9cb-469f-a165-70867728950e", "Username", "username", false, "ada"),
        roleField("1f8fad5b-d9cb-469f-a165-70867728950e", "Password", "password", true, nullptr),
        roleField("2f8fad5b-d9cb-469f-a165-70867728950e", "Website", "website", false, "https://mail.example")};
    // One approved website, so additional() starts as a single line of text without a line feed.
    item.additional_websites = std::vector<QString>{QStringLiteral("https://a.example")};
    return item;
}

// Works on its own copy, so an edit reaches the editor only when the result is passed to setDraft.
// The index must lie within the item's fields.
NativeVaultItem withValue(NativeVaultItem item, size_t index, const char* value)
{
    item.fields[index].value = QString::fromUtf8(value);
    return item;
}

class VaultEditorModelTest : public ::testing::Test {
protected:
    // Runs after the editors local to a test body are gone, so requests answered here belong to
    // stores that no longer exist.
    void TearDown() override { client.settleAll(); }
    void save(VaultEditorStore& editor)
    {
        // The callback reads the flag when the store calls it, not when the save starts. A test
        // can therefore let the session lapse between sending and answering.
        editor.save(editorToken, client, [this] { return current; });
    }
    FakeVaultClient client;
    bool current = true;
};

// An untouched stored item has nothing to save, so Save is off although the item itself is
// complete.
TEST_F(VaultEditorModelTest, AStoredItemStartsUnchangedAndEveryEditCounts)
{
    VaultEditorStore editor(storedLogin(), NativeVaultTemplate::login);
    EXPECT_EQ(editor.navigationTitle(), u"Mail");
    EXPECT_FALSE(editor.hasChanges());
    EXPECT_TRUE(editor.saveDisabled());
    EXPECT_EQ(editor.additional(), u"https://a.example");

    editor.setAdditional(QStringLiteral("https://a.example\n")); // a trailing line feed is a change
    EXPECT_TRUE(editor.hasChanges());
    EXPECT_FALSE(editor.saveDisabled());
    // Putting the original text back leaves the username as the only difference, so the next check
    // proves that a field edit counts by itself.
    editor.setAdditional(QStringLiteral("https://a.example"));
    editor.setDraft(withValue(editor.draft(), 0, "grace"));
    EXPECT_TRUE(editor.hasChanges());
}

TEST_F(VaultEditorModelTest, WebsitesSplitOnEveryNewline)
{
    const QString text =
        QStringLiteral(" https://a.example \r\nhttps://b.example\u2028\u2029https://c.example\vhttps://d.example"
                       "\u0085\fhttps://e.example\r\n\n");
    EXPECT_EQ(VaultEditorStore::websiteLines(text),
              (std::vector<QString>{"https://a.example", "https://b.example", "https://c.example", "https://d.example",
                                    "https://e.example"}));
}

// Each case edits a fresh editor in one way. The first is the control: a plain title change must
// enable Save, which shows that the refusals after it come from their own edits and not from the
// stored item.
TEST_F(VaultEditorModelTest, SaveStaysDisabledForTheFirstRuleThatFails)
{
    struct Case {
        const char* name;
        std::function<void(VaultEditorStore&)> edit;
        bool disabled;
    } cases[] = {
        {"title changed",
         [](auto& e) {
             auto d = e.draft();
             d.title = QStringLiteral("Mail 2");
             e.setDraft(d);
         },
         false},
        {"website over http", [](auto& e) { e.setDraft(withValue(e.draft(), 2, "http://mail.example")); }, true},
        {"website with user info", [](auto& e) { e.setDraft(withValue(e.draft(), 2, "https://me:pw@mail.example")); },
         true},
        {"approved website over http", [](auto& e) { e.setAdditional(QStringLiteral("http://b.example")); }, true},
        {"six approved websites",
         [](auto& e) {
             // One more than the limit: VaultItemTest accepts five approved websites and refuses
             // six.
             e.setAdditional(
                 QStringLiteral("https://1.x\nhttps://2.x\nhttps://3.x\nhttps://4.x\nhttps://5.x\nhttps://6.x"));
         },
         true},
        {"protection removed without a value",
         [](auto& e) {
             auto d = e.draft();
             // The new title rules out a draft that merely equals the stored item. Save must be
             // off because of the password, which is no longer concealed while its value is still
             // absent.
             d.title = QStringLiteral("Changed");
             d.fields[1].concealed = false;
             e.setDraft(d);
         },
         true},
        {"a value of 4,097 characters",
         [](auto& e) {
             auto d = e.draft();
             // One character above the longest accepted value, 4,096.
             d.fields[0].value = QString(4097, u'x');
             e.setDraft(d);
         },
         true},
        {"a title of 10,000 graphemes",
         [](auto& e) {
             auto d = e.draft();
             // Far beyond the 120 characters that VaultItemTest accepts for a title.
             d.title = QString(10000, u'x');
             e.setDraft(d);
         },
         true},
        {"101 fields",
         [](auto& e) {
             auto d = e.draft();
             // The stored login has 3 fields, so the loop adds 98 and ends one above the limit of
             // 100.
             while (d.fields.size() < 101)
                 d.fields.push_back(NativeVaultField::make(QStringLiteral("Note"), QStringLiteral("text"), false,
                                                           QStringLiteral("n")));
             e.setDraft(d);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VaultEditorStore editor(storedLogin(), NativeVaultTemplate::login);
        c.edit(editor);
        EXPECT_EQ(editor.saveDisabled(), c.disabled);
        // A disabled Save must also hold when save() is called directly, so the store has to check
        // for itself and not rely on the button. The client is shared by the cases, but the one
        // enabled case sends nothing, so the list stays empty throughout.
        if (c.disabled) {
            save(editor);
            EXPECT_TRUE(client.saves.empty());
        }
    }
}

// A login's website is sent as the secure address its text means: a host typed alone is its https
// address. What cannot be a secure address keeps Save waiting and is said under the field.
TEST_F(VaultEditorModelTest, ALoginsWebsiteIsSentAsTheSecureAddressItsTextMeans)
{
    struct Case {
        const char* typed;
        const char* sent; // none: refused
    };
    const Case cases[] = {
        {"example.com", "https://example.com"},
        {"  https://example.com/sign-in ", "https://example.com/sign-in"},
        {"accounts.example.com:8443/login", "https://accounts.example.com:8443/login"},
        {"http://example.com", nullptr},
        {"ftp://example.com", nullptr},
        {"mailto:ada@example.com", nullptr},
        {"https://ada@example.com", nullptr},
        {"example .com", nullptr},
        {"/example.com", nullptr},
        {"example.com:login", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        VaultEditorStore editor(storedLogin(), NativeVaultTemplate::login);
        editor.setDraft(withValue(editor.draft(), 2, c.typed));
        // Refers into the editor's draft, so it is taken after setDraft and must not be used
        // across another change to the draft.
        const NativeVaultField& website = editor.draft().fields[2];
        EXPECT_EQ(editor.saveDisabled(), !c.sent);
        // The message and the disabled button must agree: a refused address shows
        // websiteProblem(), an accepted one shows nothing.
        EXPECT_EQ(editor.problem(website),
                  c.sent ? std::nullopt : std::optional<QString>(VaultEditorStore::websiteProblem()));
        if (!c.sent)
            continue;
        EXPECT_EQ(editor.itemToSave().fields[2].value, QString::fromUtf8(c.sent));
        // The draft keeps what was typed; the save sends what it means.
        EXPECT_EQ(editor.draft().fields[2].value, QString::fromUtf8(c.typed));
        save(editor);
        ASSERT_EQ(client.saves.size(), 1u);
        EXPECT_EQ(client.saves.back().get<0>().fields[2].value, QString::fromUtf8(c.sent));
        // The held save is answered while its editor is still alive. Clearing the list afterwards
        // lets the next case expect exactly one save again.
        client.settleAll();
        client.saves.clear();
    }
    // An empty website says nothing; Save waits for it.
    VaultEditorStore editor(storedLogin(), NativeVaultTemplate::login);
    // Present but empty, which differs from a wrong address: it blocks Save but is not reported as
    // a mistake.
    editor.setDraft(withValue(editor.draft(), 2, ""));
    EXPECT_TRUE(editor.saveDisabled());
    EXPECT_EQ(editor.problem(editor.draft().fields[2]), std::nullopt);
}

// A 422 is a definite no from the server, so trying again cannot store the item twice. After a
// 500, a 401 or a network failure the store treats the outcome as unknown and keeps Save off even
// for a complete draft.
TEST_F(VaultEditorModelTest, ARefusalAllowsAnotherTryButAnUnknownOutcomeNeverSendsAgain)
{
    struct Case {
        const char* name;
        std::function<void(HeldRequest<NativeVaultItem, NativeVaultItem, QString>&)> answer;
        bool uncertain;
        QString error;
    } cases[] = {
        {"422", [](auto& h) { h.failStatus(422); }, false, VaultEditorStore::refused()},
        {"500", [](auto& h) { h.failStatus(500); }, true, VaultEditorStore::unconfirmed()},
        {"401", [](auto& h) { h.failStatus(401); }, true, VaultEditorStore::unconfirmed()},
        {"network", [](auto& h) { h.fail(APIError::networkError({})); }, true, VaultEditorStore::unconfirmed()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A client for each case, so the save counts start from zero. It is declared before the
        // editor and therefore outlives it.
        FakeVaultClient fresh;
        VaultEditorStore editor(storedLogin(), NativeVaultTemplate::login);
        editor.setDraft(withValue(editor.draft(), 1, "s3cret"));
        editor.save(editorToken, fresh, [] { return true; });
        // The first request is still held, so this call must be dropped; the count of one below
        // proves it.
        editor.save(editorToken, fresh, [] { return true; }); // a second tap while busy
        ASSERT_EQ(fresh.saves.size(), 1u);
        EXPECT_EQ(fresh.saves[0].get<0>().fields[1].value, u"s3cret");
        c.answer(fresh.saves[0]);
        // Waits for the store to handle the answer; reading the error or the draft earlier could
        // still see the state of the running save.
        ASSERT_TRUE(waitUntil([&] { return !editor.busy(); }));
        EXPECT_EQ(editor.uncertain(), c.uncertain);
        EXPECT_EQ(editor.error(), c.error);
        // The secret and the username are wiped; the website stays.
        EXPECT_FALSE(editor.draft().fields[0].value);
        EXPECT_FALSE(editor.draft().fields[1].value);
        EXPECT_TRUE(editor.draft().fields[2].value);

        // The wiped values are typed in again so that the draft is complete. Otherwise Save could
        // be off simply for missing values, and the check would say nothing about the uncertain
        // state.
        auto again = editor.draft();
        again.fields[0].value = QStringLiteral("ada");
        again.fields[1].value = QStringLiteral("s3cret");
        editor.setDraft(again);
        EXPECT_EQ(editor.saveDisabled(), c.uncertain);
        editor.save(editorToken, fresh, [] { return true; });
        // After a 422 the retry is the second request. After an unknown outcome the count stays at
        // one, even though save() was called directly.
        EXPECT_EQ(fresh.saves.size(), c.uncertain ? 1u : 2u);
        // The retry after a 422 is still held here, so it is answered before the editor and its
        // client go out of scope.
        fresh.settleAll();
    }
}

TEST_F(VaultEditorModelTest, AConfirmedSaveReportsOnlyWhileTheSessionHolds)
{
    for (const bool holds : {true, false}) {
        // The session is live when the save is sent in both passes; only what happens before the
        // answer differs.
        current = true;
        VaultEditorStore editor(storedLogin(), NativeVaultTemplate::login);
        std::vector<NativeVaultItem> reported;
        QObject::connect(&editor, &VaultEditorStore::saved, [&](const auto& i) { reported.push_back(i); });
        auto d = editor.draft();
        d.title = QStringLiteral("  Mail 2 \n");
        editor.setDraft(d);
        save(editor);
        // The client keeps the save of the first pass, so the second pass finds two. That is why
        // this asks only for a non-empty list and the answer goes to the last one.
        ASSERT_FALSE(client.saves.empty());
        // Changed after sending and before answering, which is the moment a sign-out would matter.
        current = holds;
        // Confirms the save by returning the very item that was sent.
        client.saves.back().answer(client.saves.back().get<0>());
        ASSERT_TRUE(waitUntil([&] { return !editor.busy(); }));
        EXPECT_EQ(reported.size(), holds ? 1u : 0u);
        // A lapsed session drops the result quietly: no saved signal, but no error or uncertain
        // state either.
        EXPECT_FALSE(editor.error());
        EXPECT_FALSE(editor.uncertain());
    }
}

TEST_F(VaultEditorModelTest, ANewItemFollowsItsServerFormAndCannotSaveWithoutOne)
{
    // No stored item means a new one, so the title comes from the template and the fields have to
    // come from the server's form.
    VaultEditorStore login(std::nullopt, NativeVaultTemplate::login);
    EXPECT_EQ(login.navigationTitle(), u"Add login");
    login.loadPreset(editorToken, client, [] { return true; });
    EXPECT_TRUE(login.loadingPreset());
    // The order of these fields becomes the order of the draft, so the values filled in below
    // follow it: username, password, website.
    NativeVaultPreset preset{
        QStringLiteral("login"),
        QStringLiteral("Login"),
        QStringLiteral("login"),
        {{QStringLiteral("Username"), QStringLiteral("text"), false, QStringLiteral("username"), false},
         {QStringLiteral("Password"), QStringLiteral("text"), true, QStringLiteral("password"), false},
         {QStringLiteral("Website"), QStringLiteral("website"), false, QStringLiteral("website"), false}}};
    client.templates.back().answer({preset});
    ASSERT_TRUE(waitUntil([&] { return !login.loadingPreset(); }));
    ASSERT_EQ(login.draft().fields.size(), 3u);
    EXPECT_EQ(login.draft().title, u"Login");
    // A new item counts as changed as soon as its form is in place, unlike a stored one. Save then
    // depends on the form being filled in, which presetSatisfied reports.
    EXPECT_TRUE(login.hasChanges());
    EXPECT_FALSE(login.presetSatisfied());
    auto d = login.draft();
    d.fields[0].value = QStringLiteral("ada");
    d.fields[1].value = QStringLiteral("pw");
    d.fields[2].value = QStringLiteral("https://x.example");
    login.setDraft(d);
    EXPECT_TRUE(login.presetSatisfied());
    EXPECT_FALSE(login.saveDisabled());

    VaultEditorStore wifi(std::nullopt, NativeVaultTemplate::wifi);
    EXPECT_EQ(wifi.navigationTitle(), u"Add wi-fi");
    wifi.loadPreset(editorToken, client, [] { return true; });
    // The answer lists only the login form, so the wi-fi editor finds nothing that matches and
    // must not borrow it. Requests accumulate in the client, hence back() for the latest.
    client.templates.back().answer({preset}); // no form of its own
    ASSERT_TRUE(waitUntil([&] { return !wifi.loadingPreset(); }));
    EXPECT_FALSE(wifi.presetSpec());
    EXPECT_TRUE(wifi.saveDisabled());

    VaultEditorStore passport(std::nullopt, NativeVaultTemplate::passport);
    passport.loadPreset(editorToken, client, [] { return true; });
    client.templates.back().failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return !passport.loadingPreset(); }));
    // A form that fails to load sets the same uncertain flag as an unconfirmed save, but with its
    // own error text.
    EXPECT_TRUE(passport.uncertain());
    EXPECT_EQ(passport.error(), VaultEditorStore::formFailed());
    EXPECT_EQ(passport.noticeTitle(), u"Item couldn’t be saved");

    // Counted before the custom editor exists. A custom item needs no server form, so loadPreset
    // must send nothing and the form counts as satisfied at once.
    const size_t asked = client.templates.size();
    VaultEditorStore custom(std::nullopt, NativeVaultTemplate::custom);
    custom.loadPreset(editorToken, client, [] { return true; });
    EXPECT_EQ(client.templates.size(), asked);
    EXPECT_TRUE(custom.presetSatisfied());
}

TEST_F(VaultEditorModelTest, ACardWaitsForCardAccess)
{
    VaultEditorStore card(std::nullopt, NativeVaultTemplate::card);
    EXPECT_EQ(card.navigationTitle(), u"Add card");
    EXPECT_TRUE(card.isCardDraft());
    // The first argument alone is not enough: access is granted only once the second is true as
    // well.
    card.setCardAccess(true, false);
    EXPECT_FALSE(card.cardAccessGranted());
    card.setCardAccess(true, true);
    EXPECT_TRUE(card.cardAccessGranted());
}

} // namespace

namespace {

// An item without a template: its own fields, each with a row of options.
NativeVaultItem ownFields(size_t count)
{
    NativeVaultItem item;
    item.id = QStringLiteral("5b1d3e0a-1111-4222-8333-944455556667");
    item.title = QStringLiteral("Locker");
    item.kind = QStringLiteral("custom");
    // Labels run from "Row 0" upwards, so a test can tell which fields are left after a removal.
    for (size_t i = 0; i < count; ++i)
        item.fields.push_back(NativeVaultField::make(QStringLiteral("Row %1").arg(i), QStringLiteral("text"), false,
                                                     QStringLiteral("v")));
    return item;
}

} // namespace

TEST_F(VaultEditorModelTest, OwnFieldsAreAddedUpToAHundredAndRemovedByID)
{
    // The item has no template of its own, and fields can be added although the editor is given
    // the login template. Starting with 99 leaves room for exactly one more.
    VaultEditorStore editor(ownFields(99), NativeVaultTemplate::login);
    ASSERT_TRUE(editor.canAddField());
    editor.addField();
    // Refers into the draft's field list, so it is read before the next addField, which could move
    // the fields.
    const NativeVaultField& added = editor.draft().fields.back();
    EXPECT_EQ(added.label, QString());
    EXPECT_EQ(added.type, u"text");
    EXPECT_FALSE(added.concealed);
    EXPECT_EQ(added.value, QString()); // present, not absent
    EXPECT_FALSE(added.role);
    EXPECT_EQ(added.id, added.id.toLower());
    EXPECT_EQ(editor.draft().fields.size(), 100u);
    EXPECT_FALSE(editor.canAddField());
    // At 100 fields the call must do nothing, even though the caller ignored canAddField.
    editor.addField();
    EXPECT_EQ(editor.draft().fields.size(), 100u);

    // A duplicated id goes twice; the others keep their order.
    NativeVaultItem twice = ownFields(3);
    // Rows 0 and 2 now share an id, so removing that id must leave only "Row 1".
    twice.fields[2].id = twice.fields[0].id;
    VaultEditorStore duplicates(twice, NativeVaultTemplate::login);
    duplicates.removeField(twice.fields[0].id);
    ASSERT_EQ(duplicates.draft().fields.size(), 1u);
    EXPECT_EQ(duplicates.draft().fields[0].label, u"Row 1");

    // Only a truly empty label gets the "New field" wording. Blanks are kept as they are, so two
    // spaces followed by " options" give three spaces.
    const struct {
        const char* label;
        const char* title;
    } titles[] = {{"", "New field options"}, {"  ", "   options"}, {"PIN", "PIN options"}};
    for (const auto& t : titles)
        EXPECT_EQ(VaultEditorStore::rowTitle(QString::fromUtf8(t.label)), QString::fromUtf8(t.title)) << t.label;
}

TEST_F(VaultEditorModelTest, TurningProtectionOffAnUnrevealedSecretWaitsForAValue)
{
    NativeVaultItem stored = ownFields(2);
    // Concealed with no value is how a secret looks before it is revealed.
    stored.fields[1].concealed = true;
    stored.fields[1].value.reset();
    VaultEditorStore editor(stored, NativeVaultTemplate::login);
    const QString secret = stored.fields[1].id;
    EXPECT_FALSE(editor.removesProtection(secret));
    // Unconcealing is allowed in the draft, but with no value known Save has to wait.
    editor.updateField(secret, [](NativeVaultField& f) { f.concealed = false; });
    EXPECT_TRUE(editor.removesProtection(secret));
    EXPECT_TRUE(editor.saveDisabled());
    // A single space is enough: the rule asks for a value that is present and not empty, and does
    // not trim it.
    editor.updateField(secret, [](NativeVaultField& f) { f.value = QStringLiteral(" "); });
    EXPECT_FALSE(editor.removesProtection(secret));
    EXPECT_FALSE(editor.saveDisabled());
    // A field that is gone changes nothing.
    editor.updateField(QStringLiteral("missing"), [](NativeVaultField& f) { f.label = QStringLiteral("x"); });
    EXPECT_EQ(editor.draft().fields.size(), 2u);
}

TEST_F(VaultEditorModelTest, AContactLinkIsSetAndClearedAndAClearedOneIsSentAsNull)
{
    VaultEditorStore editor(storedLogin(), NativeVaultTemplate::login);
    editor.linkContact(QStringLiteral("c-7"), QStringLiteral("Grace Hopper"));
    EXPECT_EQ(editor.draft().contact_id, u"c-7");
    EXPECT_EQ(editor.draft().person_name, u"Grace Hopper");
    EXPECT_TRUE(editor.hasChanges());
    editor.unlinkContact();
    EXPECT_FALSE(editor.draft().contact_id);
    EXPECT_FALSE(editor.draft().person_name);
    // Checks the encoded body and not the draft, because the key itself matters: contact_id must
    // be present with null after unlinking, while person_name is never sent.
    const QJsonObject sent = json::encode(editor.itemToSave()).toObject();
    ASSERT_TRUE(sent.contains(QStringLiteral("contact_id")));
    EXPECT_TRUE(sent.value(QStringLiteral("contact_id")).isNull());
    EXPECT_FALSE(sent.contains(QStringLiteral("person_name")));
}
