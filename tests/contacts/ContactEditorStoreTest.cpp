/*
 * Checks the contact editor's validation, its change tracking and its saves, then the detail
 * store's loads and deletions. A fake client records each request and holds it until the test
 * answers or fails it, which lets a test look at the busy state and choose the order of answers.
 * Results arrive through the event loop, so tests wait with waitUntil before reading the outcome.
 * Requests are picked by index in the order they were sent, so adding a save, load or deletion in
 * the middle shifts the indexes after it.
 */
#include "TessaryCore/base/CancellationError.h"
#include "TessaryCore/contacts/ContactStore.h"
#include "TessaryCore/contacts/ContactEditorStore.h"
#include "TessaryCore/net/APIErrorMessage.h"
#include "tests/contacts/FakeContactsClient.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

using namespace tessary;
using tessary::test::contactNamed;
using tessary::test::FakeContactsClient;
using tessary::test::waitUntil;
using Editor = ContactEditorStore;

namespace {

// Just the label and the value vary between cases; the other two members stay fixed, so a failure
// of the custom field rule comes from one of these two.
NativeContactCustomField custom(QString label, QString value)
{
    return NativeContactCustomField{QStringLiteral("f"), std::move(label), QStringLiteral("text"), std::move(value)};
}

TEST(ContactEditorChecks, RunInOrderAndFillTheBirthdayAndName)
{
    // One call of check: the custom fields, the three birthday texts as typed, whether the contact
    // is the owner's card, and the addresses. An empty failure means that all rules pass.
    struct Case {
        std::vector<NativeContactCustomField> customs;
        QString month, day, year;
        bool owner;
        std::vector<NativeContactAddress> addresses;
        std::optional<QString> failure;
    };
    NativeContactAddress street;
    street.line1 = QStringLiteral("1 Main St");
    NativeContactAddress blank = street;
    blank.line1 = QStringLiteral("  ");
    NativeContactAddress threeLetters = street;
    threeLetters.country = QStringLiteral("USA");
    NativeContactAddress spaces = street;
    spaces.country = QStringLiteral("  ");
    // A blank text for a birthday part left empty.
    const QString ok;
    // Limits are tested on both sides: a label of 80 and a value of 4096 characters pass, 81 and
    // 4097 fail. Month and day without a year are allowed, so 2/29 passes, yet 2/29/2001 fails the
    // date rule as 2001 is no leap year. Number ranges come before the calendar: 02/30/0000
    // reports the numbers rule, not the date rule. A leading plus is accepted, a trailing space is
    // not. The owner's card needs a year once a birthday is given, but may have no birthday. A
    // country of spaces passes, one of three letters fails.
    const std::vector<Case> cases{
        {{custom(QString(80, u'l'), QString(4096, u'v'))}, ok, ok, ok, false, {}, std::nullopt},
        {{custom(QString(81, u'l'), {})}, ok, ok, ok, false, {}, Editor::customFieldRule},
        {{custom(QStringLiteral("  "), {})}, ok, ok, ok, false, {}, Editor::customFieldRule},
        {{custom(QStringLiteral("x"), QString(4097, u'v'))}, ok, ok, ok, false, {}, Editor::customFieldRule},
        {{}, QStringLiteral("2"), QStringLiteral("29"), ok, false, {}, std::nullopt},
        {{}, QStringLiteral("2"), QStringLiteral("29"), QStringLiteral("2001"), false, {}, Editor::birthdayDateRule},
        {{}, QStringLiteral("4"), QStringLiteral("31"), ok, false, {}, Editor::birthdayDateRule},
        {{},
         QStringLiteral("02"),
         QStringLiteral("30"),
         QStringLiteral("0000"),
         false,
         {},
         Editor::birthdayNumbersRule},
        {{}, QStringLiteral("13"), QStringLiteral("1"), ok, false, {}, Editor::birthdayNumbersRule},
        {{},
         QStringLiteral("1"),
         QStringLiteral("1"),
         QStringLiteral("+10000"),
         false,
         {},
         Editor::birthdayNumbersRule},
        {{}, QStringLiteral("+1"), QStringLiteral("1"), QStringLiteral("+1999"), false, {}, std::nullopt},
        {{}, QStringLiteral("1 "), QStringLiteral("1"), ok, false, {}, Editor::birthdayNumbersRule},
        {{}, ok, QStringLiteral("1"), ok, false, {}, Editor::birthdayNumbersRule},
        {{}, QStringLiteral("3"), QStringLiteral("14"), ok, true, {}, Editor::birthdayYearRule},
        {{}, ok, ok, ok, true, {}, std::nullopt},
        {{}, ok, ok, ok, false, {street, spaces}, std::nullopt},
        {{}, ok, ok, ok, false, {blank}, Editor::addressRule},
        {{}, ok, ok, ok, false, {threeLetters}, Editor::addressRule},
        // The first failing rule wins.
        {{custom({}, {})}, QStringLiteral("13"), ok, ok, false, {blank}, Editor::customFieldRule},
        {{}, QStringLiteral("13"), ok, ok, false, {blank}, Editor::birthdayNumbersRule},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Built anew for each case, because check writes the name and the birthday back into the
        // fields it is given.
        NativeContactFields fields;
        fields.custom_fields = c.customs;
        fields.addresses = c.addresses;
        EXPECT_EQ(Editor::check(fields, c.month, c.day, c.year, c.owner, std::nullopt), c.failure) << i;
    }

    NativeContactFields fields;
    fields.given_name = QStringLiteral("  Ann ");
    // A passing check also fills in derived values: the name is the given name with its outer
    // spaces trimmed, and the birthday is built from the texts with the year left absent.
    EXPECT_FALSE(Editor::check(fields, QStringLiteral("2"), QStringLiteral("29"), {}, false, std::nullopt));
    EXPECT_EQ(fields.name, QStringLiteral("Ann"));
    EXPECT_EQ(fields.birthday, (NativeContactBirthday{2, 29, std::nullopt}));
    // A contact known by its company keeps that name; clearing names it had empties it.
    NativeContact company = contactNamed(QStringLiteral("c"), QStringLiteral("Acme"));
    fields = company.fields;
    Editor::check(fields, {}, {}, {}, false, company);
    EXPECT_EQ(fields.name, QStringLiteral("Acme"));
    // Now the stored contact has a given name that the edited fields lack, which counts as the
    // user clearing it, so the name Acme is not kept this time.
    company.fields.given_name = QStringLiteral("Old");
    Editor::check(fields, {}, {}, {}, false, company);
    EXPECT_TRUE(fields.name.isEmpty());
}

// Holds the editor together with all that its callbacks touch. The editor is declared last and so
// destroyed first, while the session, the saved list and the counter still exist.
class ContactEditor : public ::testing::Test {
protected:
    // Replaces the editor but not the client, the saved list or the dismissed count, so those add
    // up over several calls in one test. The session is read through a callback, which lets a test
    // change it while an editor is open.
    void open(std::optional<NativeContact> existing)
    {
        editor = std::make_unique<Editor>(client, QStringLiteral("tok"), std::move(existing),
                                          Editor::Actions{[this] { return session; },
                                                          [this](const NativeContact& c) { saved.push_back(c); },
                                                          [this] { ++dismissed; }});
    }

    FakeContactsClient client;
    std::optional<QString> session = QStringLiteral("tok");
    std::vector<NativeContact> saved;
    int dismissed = 0;
    std::unique_ptr<Editor> editor;
};

TEST_F(ContactEditor, ChangesCountAbsentApartFromEmpty)
{
    open(std::nullopt);
    EXPECT_FALSE(editor->hasChanges());
    EXPECT_TRUE(editor->dismissible());
    editor->cancel();
    EXPECT_EQ(dismissed, 1);
    // An optional that holds an empty string differs from one that holds nothing, so this counts
    // as a change; the reset below brings the fields back to their starting value.
    editor->edit([](NativeContactFields& f) { f.legal_given_name = QString(); });
    EXPECT_TRUE(editor->hasChanges());
    editor->edit([](NativeContactFields& f) { f.legal_given_name.reset(); });
    EXPECT_FALSE(editor->hasChanges());
    // A month alone makes no birthday, but the typed text must still count as a change, or cancel
    // would drop it without asking.
    editor->setBirthdayTexts(QStringLiteral("3"), {}, {});
    EXPECT_TRUE(editor->hasChanges());
    EXPECT_FALSE(editor->editedBirthday());
    // With changes present, cancel raises the discard question instead of dismissing, so the count
    // stays at 1 from the first cancel.
    editor->cancel();
    EXPECT_TRUE(editor->showDiscard());
    EXPECT_EQ(dismissed, 1);

    NativeContact existing = contactNamed(QStringLiteral("c1"), QStringLiteral("Bo"));
    // A birthday without a year must open with an empty year text, not a zero.
    existing.fields.birthday = NativeContactBirthday{3, 14, std::nullopt};
    open(existing);
    EXPECT_EQ(editor->month(), QStringLiteral("3"));
    EXPECT_TRUE(editor->year().isEmpty());
    editor->removeBirthday();
    EXPECT_TRUE(editor->hasChanges());
}

TEST_F(ContactEditor, RowsAddUpToTheirCapsAndKeepOneDefault)
{
    open(std::nullopt);
    editor->add(Editor::List::phones);
    editor->add(Editor::List::phones);
    EXPECT_EQ(editor->defaultRow(Editor::List::phones), 0); // the first added is the default
    // Removing the default row does not promote the one that is left: -1 means no default until
    // the user picks one.
    editor->remove(Editor::List::phones, 0);
    EXPECT_EQ(editor->defaultRow(Editor::List::phones), -1);
    editor->setDefault(Editor::List::phones, 0);
    EXPECT_EQ(editor->fields().phones[0].is_default, true);
    // Thirty attempts against a cap of 20 for either list: the last ten calls must add nothing.
    // Removing one email below then opens one place again.
    for (int i = 0; i < 30; ++i) {
        editor->add(Editor::List::emails);
        editor->addAddress();
    }
    EXPECT_EQ(editor->fields().emails.size(), 20u);
    EXPECT_EQ(editor->fields().addresses.size(), 20u);
    EXPECT_FALSE(editor->canAdd(Editor::List::emails));
    editor->remove(Editor::List::emails, 3);
    EXPECT_TRUE(editor->canAdd(Editor::List::emails));
    EXPECT_EQ(editor->fields().addresses[0].country, QStringLiteral("US"));

    EXPECT_TRUE(editor->canAddCustomField());
    editor->addCustomField();
    editor->removeCustomField(0);
    ASSERT_TRUE(editor->fields().custom_fields); // empty, not absent
    EXPECT_TRUE(editor->fields().custom_fields->empty());
    // The list is empty at this point, so 120 calls pass the cap of 100 by 20. The ids must differ
    // between rows and be in lower case.
    for (int i = 0; i < 120; ++i)
        editor->addCustomField();
    EXPECT_EQ(editor->fields().custom_fields->size(), 100u);
    EXPECT_NE((*editor->fields().custom_fields)[0].id, (*editor->fields().custom_fields)[1].id);
    EXPECT_EQ((*editor->fields().custom_fields)[0].id, (*editor->fields().custom_fields)[0].id.toLower());
}

// Follows one save at a time through refusal, lost connection, changed session, success and
// cancellation. The index into client.saves keeps counting across both editors, so it also shows
// which save calls sent nothing.
TEST_F(ContactEditor, SaveOutcomes)
{
    NativeContact existing = contactNamed(QStringLiteral("c1"), QStringLiteral("Bo"));
    open(existing);
    editor->edit([](NativeContactFields& f) { f.nickname = QStringLiteral("B"); });
    editor->save();
    ASSERT_EQ(client.saves.size(), 1u);
    EXPECT_TRUE(editor->busy());
    editor->save(); // a second save while busy does nothing
    EXPECT_EQ(client.saves.size(), 1u);
    // A 409 is a definite answer from the server, so the editor shows the general failure and
    // allows another try, unlike the transport failure below.
    client.saves[0].fail(APIError::httpError(409, {}));
    ASSERT_TRUE(waitUntil([&] { return !editor->busy(); }));
    EXPECT_EQ(editor->error(), Editor::failedText);
    EXPECT_TRUE(editor->canSave());

    // A transport failure leaves the save unconfirmed: never sent again.
    editor->save();
    client.saves[1].fail(APIError::networkError({}));
    ASSERT_TRUE(waitUntil([&] { return !editor->busy(); }));
    EXPECT_TRUE(editor->saveUnconfirmed());
    EXPECT_EQ(editor->errorTitle(), QStringLiteral("Save couldn\u2019t be confirmed"));
    EXPECT_FALSE(editor->canSave());

    // The session changed before the save: nothing sent; during it: the answer is dropped.
    open(existing);
    editor->edit([](NativeContactFields& f) { f.nickname = QStringLiteral("B"); });
    session = QStringLiteral("other");
    // The token no longer matches the session, so the count stays at 2 and the next save that is
    // sent has index 2.
    editor->save();
    EXPECT_EQ(client.saves.size(), 2u);
    session = QStringLiteral("tok");
    editor->save();
    session = QStringLiteral("other");
    NativeContact stored = existing;
    stored.version = 2;
    // The save succeeds on the client's side, but the session is a different one by then. The
    // editor must still stop being busy, while neither the saved nor the dismissed callback runs.
    client.saves[2].answer(stored);
    ASSERT_TRUE(waitUntil([&] { return !editor->busy(); }));
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(dismissed, 0);

    // With the session restored the same editor can save again, and this time the stored contact,
    // version 2, reaches the callback before the editor's dismissal is checked.
    session = QStringLiteral("tok");
    editor->save();
    client.saves[3].answer(stored);
    ASSERT_TRUE(waitUntil([&] { return !editor->busy(); }));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].version, 2);
    EXPECT_EQ(dismissed, 1);

    // A refusal to apply is an ordinary failure.
    editor->save();
    // The exception is handed to the pending request directly, as it is not an API error. It must
    // not be taken for an unconfirmed save, which would block further tries.
    client.saves[4].pending->answer(std::make_exception_ptr(CancellationError()));
    ASSERT_TRUE(waitUntil([&] { return !editor->busy(); }));
    EXPECT_EQ(editor->error(), Editor::failedText);
    EXPECT_FALSE(editor->saveUnconfirmed());
}

// A refusal that gives its reason says it, the edits kept; a conflict keeps the advice to refresh, and a
// server's failure or a body without a reason the general sentence.
TEST_F(ContactEditor, ARefusalSaysTheBackendsReason)
{
    // The detail is pasted into the JSON without escaping, so the reasons used here must not
    // contain quotes or backslashes.
    const auto body = [](const QString& detail) { return QStringLiteral("{\"detail\":\"%1\"}").arg(detail); };
    // A reason past the bound shows cut, with an ellipsis.
    const QString longReason = QStringLiteral("There is no room ") + QString(400, u'x');
    // The reason is shown for the 413 rows that carry a usable text. The first two differ in their
    // final full stop, and the sentence shown ends with exactly one either way. A blank detail, a
    // body that is not JSON and a detail that is a list instead of a string all fall back to the
    // general sentence.
    const struct {
        int status;
        QString body;
        QString shown;
    } cases[] = {
        {413, body("There is no room for more contacts."),
         QStringLiteral("Couldn\u2019t save. There is no room for more contacts. Your edits are kept here.")},
        {413, body("The contact is too large"),
         QStringLiteral("Couldn\u2019t save. The contact is too large. Your edits are kept here.")},
        {409, body("This contact changed elsewhere."), Editor::failedText},
        {500, body("The contact was stored, the answer was lost."), Editor::failedText},
        {413, body(longReason),
         QStringLiteral("Couldn\u2019t save. %1\u2026 Your edits are kept here.")
             .arg(longReason.left(APIErrorMessage::maxShownCharacters))},
        {413, body("  "), Editor::failedText},
        {413, QStringLiteral("<html>no room</html>"), Editor::failedText},
        {413, QStringLiteral("{\"detail\":[\"no room\"]}"), Editor::failedText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        open(std::nullopt);
        editor->edit([](NativeContactFields& f) { f.given_name = QStringLiteral("Bo"); });
        // The client is shared by all cases, so the test compares with the count before this save
        // instead of a fixed number. The assertion also guards the call to back() that follows.
        const size_t sent = client.saves.size();
        editor->save();
        ASSERT_EQ(client.saves.size(), sent + 1);
        client.saves.back().fail(APIError::httpError(c.status, c.body));
        ASSERT_TRUE(waitUntil([&] { return !editor->busy(); }));
        EXPECT_EQ(editor->error(), c.shown);
        EXPECT_TRUE(editor->showError());
        EXPECT_EQ(editor->fields().given_name, QStringLiteral("Bo"));
        EXPECT_TRUE(editor->canSave());
    }
}

// Walks one detail store through loading, overlapping loads, refused deletions and a final
// deletion. The counters and the list are declared before the store because its callbacks hold
// references to them.
TEST(ContactDetail, LoadsTheOwnersCardAndItsVaultByTheRealID)
{
    FakeContactsClient client;
    std::vector<std::exception_ptr> lost;
    int changed = 0;
    int left = 0;
    ContactStore detail(client, NativeContactSource::quibb, QStringLiteral("me"), QStringLiteral("tok"),
                        {[&] { ++changed; }, [&](std::exception_ptr e) { lost.push_back(e); }, [&] { ++left; }});
    // The title is already there before any contact was loaded.
    EXPECT_EQ(detail.title(), QStringLiteral("Me"));
    detail.start({});
    ASSERT_EQ(client.contacts.size(), 1u);
    EXPECT_EQ(client.contacts[0].get<1>(), QStringLiteral("me"));
    // The page was opened with the id "me", but the answer carries the real id owner-7. The vault
    // request has to wait for that answer, since it must use the real id.
    NativeContact owner = contactNamed(QStringLiteral("owner-7"), {});
    owner.isOwner = true;
    client.contacts[0].answer(owner);
    ASSERT_TRUE(waitUntil([&] { return client.vaults.size() == 1; }));
    EXPECT_EQ(client.vaults[0].get<0>(), QStringLiteral("owner-7"));
    // A failed vault load has its own error, apart from the one for the contact.
    client.vaults[0].fail(APIError::httpError(500, {}));
    ASSERT_TRUE(waitUntil([&] { return detail.vaultError(); }));

    // The last load started wins; a 404 reports the loss and clears the contact.
    detail.load();
    detail.load();
    // Index 2 is the later of the two loads and fails first; the earlier one, index 1, is answered
    // afterwards with a valid contact that must be ignored.
    client.contacts[2].failStatus(404);
    ASSERT_TRUE(waitUntil([&] { return detail.error().has_value(); }));
    EXPECT_FALSE(detail.contact());
    EXPECT_EQ(lost.size(), 1u);
    client.contacts[1].answer(owner);
    // A dropped answer changes nothing that could be waited for, so the event loop is run once to
    // let it arrive before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(detail.contact());

    // One deletion at a time; a failure keeps the page.
    detail.load();
    client.contacts[3].answer(contactNamed(QStringLiteral("c9"), QStringLiteral("Nia")));
    ASSERT_TRUE(waitUntil([&] { return detail.contact().has_value(); }));
    detail.deleteContact();
    // The first deletion is still pending, so this call must send nothing.
    detail.deleteContact();
    ASSERT_EQ(client.deletions.size(), 1u);
    client.deletions[0].failStatus(409);
    ASSERT_TRUE(waitUntil([&] { return !detail.busy(); }));
    EXPECT_EQ(detail.error(), ContactStore::deleteFailed);
    EXPECT_EQ(left, 0);
    // A refusal to apply is a failure as well, once the page read the contact again.
    detail.load();
    client.contacts[4].answer(contactNamed(QStringLiteral("c9"), QStringLiteral("Nia")));
    // The error of the refused deletion must be gone first; otherwise the same text checked after
    // the next refusal could be the old one.
    ASSERT_TRUE(waitUntil([&] { return !detail.error(); }));
    detail.deleteContact();
    client.deletions[1].pending->answer(std::make_exception_ptr(CancellationError()));
    ASSERT_TRUE(waitUntil([&] { return !detail.busy(); }));
    EXPECT_EQ(detail.error(), ContactStore::deleteFailed);
    EXPECT_EQ(left, 0);
    detail.deleteContact();
    client.deletions[2].answer(true);
    ASSERT_TRUE(waitUntil([&] { return left == 1; }));
    // One change in total over five loads and three deletions: the loads and the two failed
    // deletions must not add to it.
    EXPECT_EQ(changed, 1);

    // The contact is still held after its deletion, so the handoff can name Nia in the question
    // and point to c9 as its source.
    const auto handoff = detail.handoff();
    ASSERT_TRUE(handoff);
    EXPECT_EQ(handoff->question, QStringLiteral("Help me with Nia."));
    EXPECT_EQ(handoff->source->source, QuibbSourceReference::Source::savedContacts);
    EXPECT_EQ(handoff->source->id, QStringLiteral("c9"));
}

} // namespace
