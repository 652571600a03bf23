#include "Tessary/features/money/NaturalMoneySheet.h"
#include "Tessary/features/money/ui/NativeMoneyKeypad.h"
#include "Tessary/features/money/ui/NativeNaturalMoneyView.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/money/NaturalMoneyStore.h"
#include "tests/money/NaturalScreenFixture.h"
#include "tests/support/Wait.h"

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace tessary::test {
namespace {

NaturalMoneyProposal proposal(const char* status, const char* kind = "send")
{
    NaturalMoneyProposal p;
    p.approval_id = QStringLiteral("nap_1");
    p.kind = QString::fromLatin1(kind);
    p.amount = QStringLiteral("12.50");
    p.currency = QStringLiteral("USD");
    p.recipient = QStringLiteral("sam@example.com");
    p.wallet_id = QStringLiteral("w1");
    p.expires_at = QStringLiteral("2026-01-01T12:15:00Z");
    p.status = QString::fromLatin1(status);
    return p;
}

QStringList titles(const std::vector<NaturalMoneySheetPresentation::Button>& buttons)
{
    QStringList out;
    for (const auto& b : buttons)
        out << b.title;
    return out;
}

QStringList labelTexts(const QWidget& widget)
{
    // Widgets added to a shown page show at the next turn of the event loop.
    QCoreApplication::processEvents();
    QStringList out;
    for (auto* label : widget.findChildren<QLabel*>())
        if (label->isVisibleTo(&widget))
            out << label->text();
    return out;
}

class NaturalMoneySheetTest : public NaturalScreenFixture {
protected:
    QString key() const
    {
        return NaturalMoneyStore::pendingKey(uuidUpper(user), QStringLiteral("https://api.tessary.app"));
    }
    // An opened sheet over these wallets, its start task finished.
    std::unique_ptr<NativeNaturalMoneyView> opened(std::vector<NativeNaturalWallet> wallets = {wallet("w1")})
    {
        auto sheet = std::make_unique<NativeNaturalMoneyView>(std::move(wallets), session->newMovement(), *session);
        sheet->show();
        return sheet;
    }
    // A store bound to the fixture's account with a proposal in the given state, as a check returns it.
    void checked(NativeNaturalMoneyView& sheet, NaturalMoneyProposal answer)
    {
        ASSERT_FALSE(client.statuses.empty());
        client.statuses.back().answer(std::move(answer));
        ASSERT_TRUE(waitUntil([&] { return sheet.initialized() && !sheet.store().busy(); }));
    }
};

} // namespace

TEST(NaturalMoneyRules, EligibleWalletsDetailsAndKeypadTexts)
{
    const auto w = [](const char* id, const char* status, const char* type, std::optional<const char*> currency) {
        NativeNaturalWallet wallet{QString::fromLatin1(id), std::nullopt, QString::fromLatin1(status),
                                   QString::fromLatin1(type), std::nullopt};
        if (currency)
            wallet.balance = NativeNaturalWallet::Balance{1, 1, QString::fromLatin1(*currency)};
        return wallet;
    };
    const auto eligible = naturalEligibleWallets(
        {w("a", "ACTIVE", "Wallet", "usd"), w("b", "active", "VAULT", "USD"), w("c", "frozen", "wallet", "USD"),
         w("d", "active", "wallet", std::nullopt), w("e", "active", "wallet", "EUR")});
    ASSERT_EQ(eligible.size(), 2u);
    EXPECT_EQ(eligible[0].id, QStringLiteral("a"));
    EXPECT_EQ(eligible[1].id, QStringLiteral("d"));

    NaturalMoneyDraft d{QStringLiteral("send"), QStringLiteral("12"), QStringLiteral("USD"), QStringLiteral("  sam "),
                        QStringLiteral("a")};
    EXPECT_EQ(NaturalMoneyDetailsRules::submitTitle(d), QStringLiteral("Send $12.00"));
    EXPECT_TRUE(NaturalMoneyDetailsRules::canSubmit(d, eligible, false));
    EXPECT_FALSE(NaturalMoneyDetailsRules::canSubmit(d, eligible, true)) << "not while busy";
    EXPECT_FALSE(NaturalMoneyDetailsRules::canSubmit(d, {}, false)) << "no wallet offered";
    d.amount = QStringLiteral("12.");
    EXPECT_EQ(NaturalMoneyDetailsRules::submitTitle(d), QStringLiteral("Send $12.00"));
    d.amount = QStringLiteral("0");
    EXPECT_EQ(NaturalMoneyDetailsRules::submitTitle(d), QStringLiteral("Send $0"));
    EXPECT_FALSE(NaturalMoneyDetailsRules::canSubmit(d, eligible, false));
    d.amount = QStringLiteral("5");
    d.recipient = QStringLiteral(" \n ");
    EXPECT_FALSE(NaturalMoneyDetailsRules::canSubmit(d, eligible, false));
    d.recipient = QStringLiteral("sam");
    d.wallet_id = QStringLiteral("b");
    EXPECT_FALSE(NaturalMoneyDetailsRules::canSubmit(d, eligible, false)) << "a wallet no longer offered";
    d.kind = QStringLiteral("Send");
    EXPECT_EQ(NaturalMoneyDetailsRules::recipientHeader(d), QStringLiteral("Request from"));
    EXPECT_EQ(NaturalMoneyDetailsRules::walletLabel(d), QStringLiteral("Receive into"));
    EXPECT_EQ(NaturalMoneyDetailsRules::submitTitle(d), QStringLiteral("Request $5.00"));

    EXPECT_EQ(NativeMoneyKeypadRules::amountText({}), QStringLiteral("$0"));
    EXPECT_EQ(NativeMoneyKeypadRules::amountAccessibleText({}), QStringLiteral("Amount, 0 dollars"));
    EXPECT_EQ(NativeMoneyKeypadRules::keys(false)[9], QString());
    EXPECT_EQ(NativeMoneyKeypadRules::accessibleLabel(QStringLiteral("delete")), QStringLiteral("Delete last digit"));
    EXPECT_EQ(NativeMoneyKeypadRules::accessibleLabel(QStringLiteral(".")), QStringLiteral("Decimal point"));
    EXPECT_FALSE(NativeMoneyKeypadRules::valid(QStringLiteral("0.00")));
    EXPECT_TRUE(NativeMoneyKeypadRules::valid(QStringLiteral("0.01")));
}

TEST(NaturalMoneyRules, ReviewCardTexts)
{
    NaturalMoneyProposal request = proposal("REVIEW", "request");
    auto t = NaturalMoneyReviewText::of(request, QStringLiteral("Everyday"), false);
    EXPECT_EQ(t.headline, QStringLiteral("Review request"));
    EXPECT_EQ(t.metricLabel, QStringLiteral("Request"));
    EXPECT_EQ(t.metricValue, QStringLiteral("USD 12.50"));
    EXPECT_EQ(t.partyLabel, QStringLiteral("From"));
    EXPECT_EQ(t.walletLabel, QStringLiteral("Receive into"));
    EXPECT_EQ(t.wallet, QStringLiteral("Everyday"));
    EXPECT_EQ(t.note,
              (QStringList{"Fees are not quoted.",
                           "Review the recipient and amount carefully. Confirming authorizes this exact movement."}));
    request.fees = QStringLiteral("0.30");
    EXPECT_EQ(NaturalMoneyReviewText::of(request, std::nullopt, false).note.front(), QStringLiteral("Fees: 0.30"));
    t = NaturalMoneyReviewText::of(proposal("REVIEW"), std::nullopt, true);
    EXPECT_EQ(t.headline, QStringLiteral("Checking the outcome"));
    EXPECT_EQ(t.status, QStringLiteral("Unconfirmed"));
    EXPECT_EQ(t.wallet, QStringLiteral("w1")) << "the raw id without any name";
    EXPECT_EQ(t.note.size(), 2);
    EXPECT_EQ(NaturalMoneyReviewText::of(proposal("UNKNOWN"), std::nullopt, false).note,
              QStringList{"Don’t submit another movement while this outcome is unconfirmed."});
    EXPECT_EQ(NaturalMoneyReviewText::of(proposal("SUBMITTED"), std::nullopt, false).note,
              QStringList{"This is not a completed payment. Open Natural for updates."});
    NaturalMoneyProposal told = proposal("SUBMITTED");
    told.message = QStringLiteral("Queued at Natural.");
    told.wallet_name = QStringLiteral("Main");
    t = NaturalMoneyReviewText::of(told, QStringLiteral("Everyday"), false);
    EXPECT_TRUE(t.note.isEmpty());
    EXPECT_EQ(t.wallet, QStringLiteral("Main")) << "the proposal's own name first";
    NaturalMoneyProposal done = proposal("PENDING_CLAIM");
    done.record_id = QStringLiteral("rec_1");
    t = NaturalMoneyReviewText::of(done, std::nullopt, false);
    EXPECT_EQ(t.status, QStringLiteral("Pending claim"));
    EXPECT_EQ(t.reference, QStringLiteral("rec_1"));
    EXPECT_TRUE(NaturalMoneyReviewText::of(proposal("COMPLETED"), std::nullopt, false).note.isEmpty());
}

TEST_F(NaturalMoneySheetTest, KeypadEditsTheDraftThroughTheAmountRule)
{
    auto sheet = opened();
    ASSERT_TRUE(sheet->initialized()) << "no saved reference: the keypad at once";
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->keypad());
    EXPECT_EQ(sheet->store().draft().wallet_id, QStringLiteral("w1"));
    NaturalMoneyKeypad* page = sheet->keypad();
    EXPECT_EQ(page->amountLabel()->text(), QStringLiteral("$0"));
    EXPECT_EQ(page->amountLabel()->accessibleName(), QStringLiteral("Amount, 0 dollars"));
    EXPECT_DOUBLE_EQ(page->choiceOpacity(), 0.35);
    const QColor tint = page->grab().toImage().pixelColor(4, 4);
    EXPECT_GT(tint.green(), tint.red() + 40) << "the page is washed in the assistant's colour";
    page->sendButton()->click();
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->keypad()) << "dimmed buttons do nothing";
    const struct {
        const char* key;
        const char* amount;
        int feedback;
    } presses[] = {{"delete", "", 0}, {"0", "0", 1},   {"5", "5", 2},    {".", "5.", 3},
                   {".", "5.", 3},    {"0", "5.0", 4}, {"1", "5.01", 5}, {"9", "5.01", 5}};
    for (const auto& p : presses) {
        page->grid()->key(QString::fromLatin1(p.key))->click();
        EXPECT_EQ(sheet->store().draft().amount, QString::fromLatin1(p.amount)) << p.key;
        EXPECT_EQ(page->grid()->feedback(), p.feedback) << p.key;
    }
    EXPECT_EQ(haptics.impacts, 5);
    EXPECT_DOUBLE_EQ(haptics.lastIntensity, 0.6);
    EXPECT_EQ(page->amountLabel()->text(), QStringLiteral("$5.01"));
    EXPECT_DOUBLE_EQ(page->choiceOpacity(), 1.0);
    EXPECT_EQ(page->grid()->keys().size(), 12u);

    NativeMoneyKeypad whole({[] { return QString(); }, [](const QString&) {}}, false, 56, haptics);
    EXPECT_EQ(whole.keys().size(), 11u) << "the decimal place is an empty cell";
    EXPECT_FALSE(whole.key(QStringLiteral(".")));

    page->requestButton()->click();
    EXPECT_EQ(sheet->store().draft().kind, QStringLiteral("request"));
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->detailsForm());
    NaturalMoneyDetails* form = sheet->detailsForm();
    EXPECT_EQ(form->amountLabel()->text(), QStringLiteral("$5.01"));
    EXPECT_EQ(form->recipientHeader()->text(), QStringLiteral("Request from"));
    EXPECT_EQ(form->walletLabel()->text(), QStringLiteral("Receive into"));
    EXPECT_EQ(form->submitButton()->text(), QStringLiteral("Request $5.01"));
    EXPECT_FALSE(form->submitButton()->isEnabled()) << "no recipient yet";
    form->editAmountButton()->click();
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->keypad());
    EXPECT_EQ(sheet->store().draft().amount, QStringLiteral("5.01")) << "the draft stays";
}

TEST_F(NaturalMoneySheetTest, TheDetailsFormAuthorisesAndTheOutcomePageFollows)
{
    NativeNaturalWallet vault = wallet("v1", "active", "vault");
    auto sheet = opened({vault, wallet("w1", "active", "wallet", "USD", QStringLiteral("Everyday")), wallet("w2")});
    EXPECT_EQ(sheet->store().draft().wallet_id, QStringLiteral("w1")) << "the first eligible wallet";
    sheet->store().setAmount(QStringLiteral("12.5"));
    sheet->keypad()->sendButton()->click();
    NaturalMoneyDetails* form = sheet->detailsForm();
    EXPECT_EQ(form->walletPicker()->count(), 2);
    EXPECT_EQ(form->walletPicker()->currentText(), QStringLiteral("Everyday"));
    form->recipientField()->setFocus();
    QTest::keyClicks(form->recipientField(), QStringLiteral(" sam@example.com "));
    EXPECT_EQ(sheet->store().draft().recipient, QStringLiteral(" sam@example.com "));
    ASSERT_TRUE(form->submitButton()->isEnabled());
    EXPECT_EQ(form->submitButton()->text(), QStringLiteral("Send $12.50"));
    form->submitButton()->click();
    ASSERT_EQ(client.proposals.size(), 1u);
    EXPECT_EQ(client.proposals[0].get<0>().recipient, QStringLiteral("sam@example.com"));
    EXPECT_FALSE(sheet->closeButton()->isEnabled());
    EXPECT_FALSE(form->recipientField()->isEnabled()) << "nothing reacts while busy";
    EXPECT_TRUE(form->submitButton()->busy());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet.get(), &escape);
    EXPECT_TRUE(sheet->isVisible()) << "no dismissal while busy";

    NaturalMoneyProposal fees = proposal("REVIEW");
    fees.fees = QStringLiteral("0.30");
    client.proposals[0].answer(fees);
    ASSERT_TRUE(waitUntil([&] { return !sheet->store().busy(); }));
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->outcomePage());
    EXPECT_EQ(references->value(key()), QStringLiteral("nap_1"));
    auto actions = sheet->outcomeActions();
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Confirm payment"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Edit details"));
    const QStringList shown = labelTexts(*sheet->outcomePage());
    EXPECT_TRUE(shown.contains(QStringLiteral("Fees: 0.30")));
    EXPECT_TRUE(shown.contains(QString::fromUtf8(NaturalMoneyStore::mismatchMessage)));

    actions[1]->click();
    EXPECT_FALSE(references->value(key())) << "Edit details forgets the review";
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->detailsForm());
    EXPECT_EQ(sheet->store().draft().amount, QStringLiteral("12.5"));

    form->submitButton()->click();
    client.proposals.back().answer(proposal("REVIEW"));
    ASSERT_TRUE(waitUntil([&] { return client.confirms.size() == 1; }));
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->detailsForm()) << "the form stays for the whole chain";
    client.confirms[0].fail(APIError::networkError({}));
    ASSERT_TRUE(waitUntil([&] { return !sheet->store().busy(); }));
    actions = sheet->outcomeActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Check confirmation state"));
    EXPECT_TRUE(labelTexts(*sheet->outcomePage()).contains(QStringLiteral("Checking the outcome")));

    // Coming back to the foreground checks an outcome that is not confirmed.
    session->setScenePhase(ScenePhase::background);
    session->setScenePhase(ScenePhase::active);
    ASSERT_EQ(client.statuses.size(), 1u);
    NaturalMoneyProposal completed = proposal("COMPLETED");
    completed.record_id = QStringLiteral("rec_7");
    client.statuses[0].answer(completed);
    ASSERT_TRUE(waitUntil([&] { return !sheet->store().busy(); }));
    actions = sheet->outcomeActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Done"));
    EXPECT_TRUE(labelTexts(*sheet->outcomePage()).contains(QStringLiteral("rec_7")));
    session->setScenePhase(ScenePhase::background);
    session->setScenePhase(ScenePhase::active);
    EXPECT_EQ(client.statuses.size(), 1u) << "safe to leave: no check";
    actions[0]->click();
    EXPECT_FALSE(references->value(key()));
    EXPECT_FALSE(sheet->isVisible());
}

// Return in a field presses no button the user did not choose: the sheet and what was typed stay.
TEST_F(NaturalMoneySheetTest, ReturnInTheDetailsKeepsTheSheetAndSendsNothing)
{
    auto sheet = opened();
    sheet->store().setAmount(QStringLiteral("12.5"));
    sheet->keypad()->sendButton()->click();
    NaturalMoneyDetails* form = sheet->detailsForm();
    form->recipientField()->setFocus();
    QTest::keyClicks(form->recipientField(), QStringLiteral("sam@example.com"));
    QTest::keyClick(form->recipientField(), Qt::Key_Return);
    form->walletPicker()->setFocus();
    QTest::keyClick(form->walletPicker(), Qt::Key_Enter);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->pages()->currentWidget(), form);
    EXPECT_EQ(sheet->store().draft().recipient, QStringLiteral("sam@example.com"));
    EXPECT_TRUE(client.proposals.empty());
}

TEST_F(NaturalMoneySheetTest, ASavedReferenceOpensAtTheGateAndOnlyCloseKeepsIt)
{
    references->setValue(key(), QStringLiteral("nap_1"));
    auto sheet = opened();
    EXPECT_FALSE(sheet->initialized()) << "the status check runs under the placeholder";
    ASSERT_EQ(client.statuses.size(), 1u);
    client.statuses[0].failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return sheet->initialized(); }));
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->outcomePage());
    const QStringList shown = labelTexts(*sheet->outcomePage());
    EXPECT_TRUE(shown.contains(QStringLiteral("Check your previous movement")));
    EXPECT_TRUE(shown.contains(QString::fromUtf8(NaturalMoneyStore::checkFailedMessage)));
    auto actions = sheet->outcomeActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Check confirmation state"));
    EXPECT_EQ(actions[0]->kind(), MiniDesignActionKind::primary);
    actions[0]->click();
    ASSERT_EQ(client.statuses.size(), 2u);
    EXPECT_TRUE(sheet->outcomeActions()[0]->busy());
    checked(*sheet, proposal("EXECUTING"));
    EXPECT_EQ(titles(NaturalMoneySheetPresentation::actions(sheet->store())), QStringList{"Check confirmation state"})
        << "executing without a record is not safe to leave";
    sheet->closeButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(references->value(key()), QStringLiteral("nap_1")) << "Close keeps the reference";

    auto again = opened();
    ASSERT_EQ(client.statuses.size(), 3u) << "the next opening checks again";
    checked(*again, proposal("SUBMITTED"));
    EXPECT_EQ(titles(NaturalMoneySheetPresentation::actions(again->store())), QStringList{"Done"});

    // References that cannot be read open at the gate too, saying why, with nothing to send or check.
    QFile::remove(references->path());
    QFile damaged(references->path());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"natural.money");
    damaged.close();
    auto unreadable = opened();
    ASSERT_TRUE(waitUntil([&] { return unreadable->initialized(); }));
    EXPECT_EQ(unreadable->pages()->currentWidget(), unreadable->outcomePage());
    EXPECT_TRUE(
        labelTexts(*unreadable->outcomePage()).contains(QString::fromUtf8(NaturalMoneyStore::unreadableMessage)));
    EXPECT_TRUE(unreadable->outcomeActions().empty());
    EXPECT_EQ(client.statuses.size(), 3u);
}

TEST_F(NaturalMoneySheetTest, ASessionChangeClosesTheSheetEvenWhileBusy)
{
    auto sheet = opened();
    sheet->store().setAmount(QStringLiteral("3"));
    sheet->store().setRecipient(QStringLiteral("sam"));
    sheet->keypad()->sendButton()->click();
    sheet->detailsForm()->submitButton()->click();
    ASSERT_TRUE(sheet->store().busy());
    const qint64 generation = sheet->store().generation();
    session->setToken(QStringLiteral("tok-2"));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_NE(sheet->store().generation(), generation);
    client.proposals[0].answer(proposal("REVIEW"));
    ASSERT_TRUE(waitUntil([&] { return !sheet->store().busy(); }));
    EXPECT_TRUE(client.confirms.empty()) << "an invalidated submission saves the review but confirms nothing";
    EXPECT_EQ(references->value(key()), QStringLiteral("nap_1"));

    // No token: the start task binds nothing.
    session->setToken(std::nullopt);
    auto signedOut = opened();
    EXPECT_TRUE(signedOut->initialized());
    EXPECT_FALSE(signedOut->store().key());
    EXPECT_EQ(signedOut->pages()->currentWidget(), signedOut->keypad());
}

} // namespace tessary::test
