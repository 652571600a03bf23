// The one-time form's rules against the stand-in: opening, the states, submitting once, learning the
// outcome of a failed submission and wiping secrets.
#include "Tessary/features/vaultrequest/NativeVaultRequestScreen.h"

#include "tests/support/Wait.h"
#include "tests/vaultrequest/VaultRequestFixture.h"

#include "TessaryCore/base/UuidText.h"

#include <gtest/gtest.h>

using namespace tessary;
using Content = NativeVaultRequestScreen::Content;
using Endpoint = standin::VaultRequestModule::Endpoint;

namespace {

class VaultRequestScreen : public test::VaultRequestFixture {
protected:
    // The screen gets a function for sending, not the client itself. The lambda captures the
    // fixture and reads its client at each call, so a screen must not send after TearDown has
    // reset the client. The tests keep their screens as locals, which are gone by then.
    std::unique_ptr<NativeVaultRequestScreen> screenFor(const standin::VaultRequestModule::Record& record)
    {
        return std::make_unique<NativeVaultRequestScreen>(
            linkOf(record), [this](NativeVaultRequestLink link, std::optional<QString> title,
                                   std::vector<NativeVaultField> values, CancellationToken cancel) {
                return client->send(std::move(link), std::move(title), std::move(values), std::move(cancel));
            });
    }
    // Edits a copy of the draft and hands it back whole, as changing the copy alone would not
    // reach the screen. A label that matches no field leaves the values as they were.
    static void fill(NativeVaultRequestScreen& screen, const QString& label, const QString& value)
    {
        NativeVaultItem draft = screen.draft();
        for (NativeVaultField& field : draft.fields)
            if (field.label == label)
                field.value = value;
        screen.setDraft(draft);
    }
};

} // namespace

TEST_F(VaultRequestScreen, OpensToTheFormOrTheStateTheBackendReports)
{
    auto& login = vault().addLogin();
    auto screen = screenFor(login);
    // A new screen already counts as loading, before load() is called.
    EXPECT_EQ(screen->content(), Content::loading);
    EXPECT_EQ(screen->heading(), QStringLiteral("Opening Vault…"));
    test::runTask(screen->load());
    EXPECT_EQ(screen->content(), Content::preset);
    EXPECT_EQ(screen->navigationTitle(), QStringLiteral("Acme login"));
    // The trailing underscore is there because template is a C++ keyword.
    EXPECT_EQ(screen->draft().template_, QStringLiteral("login"));
    EXPECT_EQ(screen->actionTitle(), QStringLiteral("Save to vault"));

    auto& untitled = vault().addCard();
    auto card = screenFor(untitled);
    test::runTask(card->load());
    // With no title in the request, the navigation bar names the kind of item instead of staying
    // empty.
    EXPECT_EQ(card->navigationTitle(), QStringLiteral("Card"));

    // A 200 is not enough to show a form. "ready" without a preset or fields leaves nothing to
    // fill in, and "mystery" is a state the form doesn't know, so both end as failed, like the
    // 503. "page_changed" is a known state with a heading of its own.
    const struct {
        std::optional<int> status;
        QByteArray body;
        Content content;
        const char* heading;
    } refusals[] = {
        {404, "", Content::expired, "This link has expired"},
        {409, R"({"detail":"vault_request_saved"})", Content::saved, "Saved to vault"},
        {200, R"({"state":"ready"})", Content::failed, "Couldn’t open this link."},
        {200, R"({"state":"mystery"})", Content::failed, "Couldn’t open this link."},
        {200, R"({"state":"page_changed"})", Content::pageChanged, "The verification page changed"},
        {503, "", Content::failed, "Couldn’t open this link."},
    };
    for (const auto& r : refusals) {
        // A new record and screen for each row, so nothing learned from one answer shows in the
        // next.
        auto screen = screenFor(vault().addLogin());
        vault().script({Endpoint::open, r.status, r.body});
        test::runTask(screen->load());
        EXPECT_EQ(screen->content(), r.content) << r.body.constData();
        EXPECT_EQ(screen->heading(), QString::fromUtf8(r.heading)) << r.body.constData();
        // The row that answers "ready" without fields can have failed content while its state
        // still says ready, so the general title is checked just for the other states.
        if (screen->state() != u"ready") {
            EXPECT_EQ(screen->navigationTitle(), QStringLiteral("Vault"));
        }
    }

    // A refusal, then "Try again" opens it for real.
    auto& later = vault().addLogin();
    auto retry = screenFor(later);
    vault().script({Endpoint::open, 503, ""});
    test::runTask(retry->load());
    EXPECT_EQ(retry->content(), Content::failed);
    // A QCoro task starts running when it is called, not when it is awaited. The content is
    // therefore back to loading on the next line, before the event loop has run, and the old
    // failure is already gone from view.
    auto again = retry->load();
    EXPECT_EQ(retry->content(), Content::loading);
    test::runTask(std::move(again));
    EXPECT_EQ(retry->content(), Content::preset);
}

TEST_F(VaultRequestScreen, SaveRulesAndTheStandInHoldsTheValues)
{
    auto& login = vault().addLogin();
    auto screen = screenFor(login);
    test::runTask(screen->load());
    // The website came filled in with the preset, so the two empty required fields are what holds
    // the form back.
    EXPECT_FALSE(screen->canSubmit()); // username and password are required
    fill(*screen, QStringLiteral("Username"), QStringLiteral("ada"));
    // Two spaces count as no value: a required field needs something other than blanks.
    fill(*screen, QStringLiteral("Password"), QStringLiteral("  "));
    EXPECT_FALSE(screen->canSubmit());
    fill(*screen, QStringLiteral("Password"), QStringLiteral("correct horse"));
    EXPECT_TRUE(screen->canSubmit());
    // An empty title, a blank one and one of 121 characters are each refused. The letter é is one
    // QChar but two bytes in UTF-8, which shows what the limit counts: the 120 of them below take
    // 240 bytes and still pass.
    for (const QString& title : {QStringLiteral(""), QStringLiteral("   "), QString(121, u'é')}) {
        NativeVaultItem draft = screen->draft();
        draft.title = title;
        screen->setDraft(draft);
        EXPECT_FALSE(screen->canSubmit()) << title.size();
    }
    NativeVaultItem draft = screen->draft();
    draft.title = QString(120, u'é');
    screen->setDraft(draft);
    EXPECT_TRUE(screen->canSubmit());

    // Two presses: one submission.
    auto first = screen->submit();
    auto second = screen->submit();
    EXPECT_TRUE(screen->busy());
    EXPECT_FALSE(screen->actionEnabled());
    test::runTask(std::move(first));
    // The ignored press must still give a task that finishes; one that never did would hang
    // whoever awaits it.
    test::runTask(std::move(second));
    EXPECT_EQ(login.submits, 1);
    EXPECT_EQ(screen->content(), Content::saved);
    ASSERT_TRUE(login.submitted);
    EXPECT_EQ(login.submitted->value(u"values").toObject().value(u"Password").toString(),
              QStringLiteral("correct horse"));

    // Optional fields may stay empty: the card's billing address.
    auto& cardRecord = vault().addCard();
    auto card = screenFor(cardRecord);
    test::runTask(card->load());
    // Four of the seven fields are filled in here. The billing address, the network and the last
    // four are the other three, and they are submitted too.
    fill(*card, QStringLiteral("Card number"), QStringLiteral("4242424242424242"));
    fill(*card, QStringLiteral("Expiration"), QStringLiteral("12/27"));
    fill(*card, QStringLiteral("Security code"), QStringLiteral("123"));
    fill(*card, QStringLiteral("Name on card"), QStringLiteral("Ada Lovelace"));
    EXPECT_TRUE(card->canSubmit());
    test::runTask(card->submit());
    EXPECT_EQ(card->content(), Content::saved);
    // Every field goes out, the hidden network and last four included, empty ones as "".
    EXPECT_EQ(cardRecord.submitted->value(u"values").toObject().size(), 7);
}

TEST_F(VaultRequestScreen, AFailedSubmissionIsCheckedByOpeningAgain)
{
    auto& login = vault().addLogin();
    auto screen = screenFor(login);
    test::runTask(screen->load());
    fill(*screen, QStringLiteral("Username"), QStringLiteral("ada"));
    fill(*screen, QStringLiteral("Password"), QStringLiteral("pw"));
    vault().script({Endpoint::submit, 500, ""});
    test::runTask(screen->submit());
    EXPECT_EQ(screen->content(), Content::preset);
    EXPECT_EQ(screen->error(), QStringLiteral("Check the fields and try again."));
    // The check after a failure must not replace the draft with the fields just fetched, or the
    // typed password would be lost.
    EXPECT_EQ(screen->draft().fields[2].value, QStringLiteral("pw"));
    EXPECT_FALSE(screen->busy());

    // The request asks for a code of six characters, so the empty code, five and seven are refused
    // below and exactly six enables the button.
    auto& code = vault().addVerification(6);
    auto verification = screenFor(code);
    test::runTask(verification->load());
    EXPECT_EQ(verification->content(), Content::verification);
    EXPECT_EQ(verification->navigationTitle(), QStringLiteral("Verification code"));
    for (const QString& c : {QString(), QStringLiteral("12345"), QStringLiteral("1234567")}) {
        verification->setCode(c);
        EXPECT_FALSE(verification->actionEnabled()) << c.toStdString();
    }
    verification->setCode(QStringLiteral("123456"));
    EXPECT_TRUE(verification->actionEnabled());
    // The submission lands but its answer is lost: the request, opened again, says "filled".
    vault().script({Endpoint::submit, 502, "", {}, false, 1, true});
    // The 502 alone can't tell whether the code arrived. The state found by opening again decides,
    // and here it turns an apparent failure into filled, with no second submission of a code that
    // works once.
    test::runTask(verification->submit());
    EXPECT_EQ(verification->content(), Content::filled);
    EXPECT_EQ(verification->heading(), QStringLiteral("Code submitted"));
    EXPECT_EQ(verification->detail(),
              QStringLiteral("Quibb will try to continue. You can return to your conversation."));

    // Without a set length the code has just an upper bound: 129 characters are too many, while
    // the five of "AB-12" pass, letters and hyphen included.
    auto& uncertain = vault().addVerification(std::nullopt, QStringLiteral("email"));
    uncertain.outcome = QStringLiteral("outcome_uncertain");
    auto third = screenFor(uncertain);
    test::runTask(third->load());
    third->setCode(QString(129, u'1'));
    EXPECT_FALSE(third->canSubmit());
    third->setCode(QStringLiteral("AB-12"));
    test::runTask(third->submit());
    EXPECT_EQ(third->content(), Content::outcomeUncertain);
    EXPECT_EQ(third->detail(),
              QStringLiteral("We couldn’t confirm the result. Return to Quibb so it can check the website."));
    // A code travels like any other field, in values under the label "Code".
    EXPECT_EQ(uncertain.submitted->value(u"values").toObject(), (QJsonObject{{"Code", "AB-12"}}));

    // A code that fails while the request is still open keeps the code and says so.
    auto& fresh = vault().addVerification(4);
    auto fourth = screenFor(fresh);
    test::runTask(fourth->load());
    fourth->setCode(QStringLiteral("1234"));
    vault().script({Endpoint::submit, 500, ""});
    test::runTask(fourth->submit());
    EXPECT_EQ(fourth->content(), Content::verification);
    EXPECT_EQ(fourth->code(), QStringLiteral("1234"));
    // Worded differently from the error for a login, since it has to warn that the request can be
    // used just once.
    EXPECT_EQ(fourth->error(),
              QStringLiteral(
                  "Could not confirm submission. Check the code and try again; this request can be used only once."));
}

TEST_F(VaultRequestScreen, SecretsAreWipedButTheRestStays)
{
    auto screen = screenFor(vault().addLogin());
    test::runTask(screen->load());
    fill(*screen, QStringLiteral("Username"), QStringLiteral("ada"));
    fill(*screen, QStringLiteral("Password"), QStringLiteral("pw"));
    screen->clearSecrets();
    // The website and the title stay because they came with the request. The username is wiped
    // along with the password, and both end up without a value, not as empty text.
    const auto& fields = screen->draft().fields;
    EXPECT_EQ(fields[0].value, QStringLiteral("https://acme.example.com"));
    EXPECT_FALSE(fields[1].value);
    EXPECT_FALSE(fields[2].value);
    EXPECT_EQ(screen->draft().title, QStringLiteral("Acme login"));

    auto verification = screenFor(vault().addVerification());
    test::runTask(verification->load());
    verification->setCode(QStringLiteral("12"));
    verification->clearSecrets();
    // The typed code is not part of the draft's fields and outlasts the wipe, so a half-entered
    // code can be continued.
    EXPECT_EQ(verification->code(), QStringLiteral("12"));

    // A form that goes before its open answers drops the answer.
    auto gone = screenFor(vault().addLogin());
    vault().script({Endpoint::open, std::nullopt, {}, {}, true});
    vault().slowIntervalMs = 5;
    auto loading = gone->load();
    // The screen goes while its open is still on the way, the answer being sent slowly on purpose.
    // The task outlives it and must run to its end without touching the destroyed screen.
    gone.reset();
    test::runTask(std::move(loading));
}

// An opening answered late: a newer opening (the form's retry) answered first keeps what it found,
// and a form that closed takes nothing. The form is bound to its link, not to the session, so a
// change of account is no case of its own here.
TEST_F(VaultRequestScreen, AFormShowsOnlyTheOpeningStillWanted)
{
    for (const bool closed : {false, true}) {
        // Names the running case in failure messages, as both go through the same lines.
        SCOPED_TRACE(closed ? "the form closed" : "a newer opening");
        auto& login = vault().addLogin();
        auto screen = screenFor(login);
        // The first opening finds the form ready; its answer waits.
        vault().script({.endpoint = Endpoint::open, .held = true});
        auto first = screen->load();
        // The wait fixes the order. The first opening must have been answered from the ready state
        // before the record expires on the next line; otherwise it would also report expired and
        // the test would prove nothing.
        ASSERT_TRUE(test::waitUntil([&] { return vault().heldCount() == 1; }));
        login.state = QStringLiteral("expired");
        if (closed) {
            screen.reset();
        } else {
            // The script held back one answer, so this opening gets through at once and finishes
            // before the older one.
            test::runTask(screen->load());
            EXPECT_EQ(screen->content(), Content::expired);
        }
        // Now the stale "ready" arrives, after the screen has shown expired or has been destroyed.
        vault().releaseHeld();
        // Waits until the older task is done, so the checks below run after it has had its chance
        // to overwrite the screen. For a closed form, finishing is itself the result.
        ASSERT_TRUE(test::waitUntil([&] { return first.isReady(); }));
        if (screen) {
            EXPECT_EQ(screen->content(), Content::expired);
            // The content alone could hide a half-applied answer, so the preset carried by the
            // late "ready" must be absent too.
            EXPECT_FALSE(screen->preset());
        }
    }
}
