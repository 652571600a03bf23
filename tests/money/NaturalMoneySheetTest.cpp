/*
 * Tests the sheet that sends or requests money through Natural, from its text rules to its pages.
 * The rules are checked first, without a window; the widget tests then open a real sheet over a
 * fake client that records calls and leaves the test to answer or fail them. A movement goes from
 * keypad to details to outcome page, its draft and busy state kept in the store, while a saved
 * reference lets a later sheet pick it up. So a test acts, checks that a call was recorded,
 * answers it, and waits for the store to be idle before it looks at the pages.
 */
#include "Tessary/features/money/NaturalMoneySheet.h"
#include "Tessary/features/money/ui/NativeMoneyKeypad.h"
#include "Tessary/features/money/ui/NativeNaturalMoneyView.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/KitStyle.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Theme.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/money/NaturalMoneyStore.h"
#include "tests/money/NaturalScreenFixture.h"
#include "tests/support/KitLook.h"
#include "tests/support/Wait.h"

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include <cmath>

namespace tessary::test {
namespace {

// Builds an answer with a fixed id, amount, recipient and wallet, so that tests vary the status
// and kind alone. Fees, message, wallet name and record id are left alone here; a test that needs
// one sets it on the result.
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

// Keeps the buttons' order, so comparing the result with a list checks the number of buttons and
// their sequence along with their titles.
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
    // isVisibleTo leaves out labels hidden within the widget but does not depend on whether the
    // widget's own window is on screen.
    for (auto* label : widget.findChildren<QLabel*>())
        if (label->isVisibleTo(&widget))
            out << label->text();
    return out;
}

class NaturalMoneySheetTest : public NaturalScreenFixture {
protected:
    QString key() const
    {
        // Built with the store's own function, from the upper-case account id and the backend's
        // address, so that tests read and write the very entry the sheet uses.
        return NaturalMoneyStore::pendingKey(uuidUpper(user), QStringLiteral("https://api.tessary.app"));
    }
    // An opened sheet over these wallets, its start task finished.
    std::unique_ptr<NativeNaturalMoneyView> opened(std::vector<NativeNaturalWallet> wallets = {wallet("w1")})
    {
        // Each opening asks the session for a movement of its own. What carries from one opening
        // to the next is the saved reference, which is how the tests below reopen a movement.
        auto sheet = std::make_unique<NativeNaturalMoneyView>(std::move(wallets), session->newMovement(), *session);
        sheet->show();
        return sheet;
    }
    // A store bound to the fixture's account with a proposal in the given state, as a check returns it.
    void checked(NativeNaturalMoneyView& sheet, NaturalMoneyProposal answer)
    {
        // Answers the latest status check, then waits for both conditions, since a first check
        // also has to end the sheet's placeholder. An ASSERT here leaves this helper but not the
        // test that called it.
        ASSERT_FALSE(client.statuses.empty());
        client.statuses.back().answer(std::move(answer));
        ASSERT_TRUE(waitUntil([&] { return sheet.initialized() && !sheet.store().busy(); }));
    }
};

} // namespace

TEST(NaturalMoneyRules, EligibleWalletsDetailsAndKeypadTexts)
{
    // With a currency the wallet has 1200 cents, which is $12.00, in both balance amounts; without
    // one it has no balance at all.
    const auto w = [](const char* id, const char* status, const char* type, std::optional<const char*> currency) {
        NativeNaturalWallet wallet{QString::fromLatin1(id), std::nullopt, QString::fromLatin1(status),
                                   QString::fromLatin1(type), std::nullopt};
        if (currency)
            wallet.balance = NativeNaturalWallet::Balance{1200, 1200, QString::fromLatin1(*currency)};
        return wallet;
    };
    // Two of the five remain, in their given order. Wallet a matches although its status, type and
    // currency are in other letter cases, and d stays because an unknown balance does not rule it
    // out. Wallet b is a vault, c is frozen and e holds euros.
    const auto eligible = naturalEligibleWallets(
        {w("a", "ACTIVE", "Wallet", "usd"), w("b", "active", "VAULT", "USD"), w("c", "frozen", "wallet", "USD"),
         w("d", "active", "wallet", std::nullopt), w("e", "active", "wallet", "EUR")});
    ASSERT_EQ(eligible.size(), 2u);
    EXPECT_EQ(eligible[0].id, QStringLiteral("a"));
    EXPECT_EQ(eligible[1].id, QStringLiteral("d"));

    // The spaces around the recipient do not block submission; further down, a recipient of
    // nothing but white space does.
    NaturalMoneyDraft d{QStringLiteral("send"), QStringLiteral("12"), QStringLiteral("USD"), QStringLiteral("  sam "),
                        QStringLiteral("a")};
    EXPECT_EQ(NaturalMoneyDetailsRules::submitTitle(d), QStringLiteral("Send $12.00"));
    EXPECT_TRUE(NaturalMoneyDetailsRules::canSubmit(d, eligible, false));
    EXPECT_FALSE(NaturalMoneyDetailsRules::canSubmit(d, eligible, true)) << "not while busy";
    EXPECT_FALSE(NaturalMoneyDetailsRules::canSubmit(d, {}, false)) << "no wallet offered";
    // One cent too many: 1201 cents against the 1200 available.
    d.amount = QStringLiteral("12.01");
    EXPECT_FALSE(NaturalMoneyDetailsRules::canSubmit(d, eligible, false)) << "more than the $12.00 available";
    d.kind = QStringLiteral("request");
    EXPECT_TRUE(NaturalMoneyDetailsRules::canSubmit(d, eligible, false)) << "a request spends nothing";
    d.kind = QStringLiteral("send");
    d.wallet_id = QStringLiteral("d");
    EXPECT_TRUE(NaturalMoneyDetailsRules::canSubmit(d, eligible, false)) << "no balance known: the backend decides";
    d.wallet_id = QStringLiteral("a");
    // A trailing point is still a complete amount and is written out as $12.00. Zero is not a
    // valid amount, so the title shows it as typed, $0, and the draft cannot be submitted.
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
    // The kind is matched exactly. With a capital letter it is not "send", so the recipient
    // header, the wallet label and the button all take the wording of a request.
    d.kind = QStringLiteral("Send");
    EXPECT_EQ(NaturalMoneyDetailsRules::recipientHeader(d), QStringLiteral("Request from"));
    EXPECT_EQ(NaturalMoneyDetailsRules::walletLabel(d), QStringLiteral("Receive into"));
    EXPECT_EQ(NaturalMoneyDetailsRules::submitTitle(d), QStringLiteral("Request $5.00"));

    EXPECT_EQ(NativeMoneyKeypadRules::amountText({}), QStringLiteral("$0"));
    EXPECT_EQ(NativeMoneyKeypadRules::amountAccessibleText({}), QStringLiteral("Amount, 0 dollars"));
    // The tenth place belongs to the decimal point. Without decimals it holds an empty string
    // rather than being dropped, so the keys after it keep their positions.
    EXPECT_EQ(NativeMoneyKeypadRules::keys(false)[9], QString());
    EXPECT_EQ(NativeMoneyKeypadRules::accessibleLabel(QStringLiteral("delete")), QStringLiteral("Delete last digit"));
    EXPECT_EQ(NativeMoneyKeypadRules::accessibleLabel(QStringLiteral(".")), QStringLiteral("Decimal point"));
    // Well formed is not enough: the amount must be more than zero, and one cent is the least that
    // passes.
    EXPECT_FALSE(NativeMoneyKeypadRules::valid(QStringLiteral("0.00")));
    EXPECT_TRUE(NativeMoneyKeypadRules::valid(QStringLiteral("0.01")));
}

TEST(NaturalMoneyRules, MoneyTextAndTheBalanceShortfall)
{
    // The keypad echoes what was typed, so "12." keeps its bare point, while the details write two
    // decimals. An empty amount has no canonical form and reads $0 in both. The last row, more
    // than twelve trillion cents, is far beyond a 32-bit count and must still come out to the
    // cent.
    const struct {
        const char* typed;
        const char* keypad; // as typed, grouped
        const char* details; // canonical when it can be, grouped
    } amounts[] = {
        {"", "$0", "$0"},
        {"5", "$5", "$5.00"},
        {"12.", "$12.", "$12.00"},
        {"12.5", "$12.5", "$12.50"},
        {"1000", "$1,000", "$1,000.00"},
        {"123456", "$123,456", "$123,456.00"},
        {"1000000000", "$1,000,000,000", "$1,000,000,000.00"},
        {"123456789012.34", "$123,456,789,012.34", "$123,456,789,012.34"},
    };
    for (const auto& a : amounts) {
        const QString typed = QString::fromLatin1(a.typed);
        EXPECT_EQ(NativeMoneyKeypadRules::amountText(typed), QString::fromLatin1(a.keypad)) << a.typed;
        // Recipient and wallet stay empty because the amount's text and the button's title need
        // neither.
        const NaturalMoneyDraft d{QStringLiteral("send"), typed, QStringLiteral("USD"), {}, {}};
        EXPECT_EQ(NaturalMoneyDetailsRules::amountText(d), QString::fromLatin1(a.details)) << a.typed;
        EXPECT_EQ(NaturalMoneyDetailsRules::submitTitle(d), QStringLiteral("Send ") + QString::fromLatin1(a.details))
            << "the heading's amount and the button's are one text";
    }
    // The spoken amount is grouped too, but like the keypad's it keeps the single decimal as
    // typed.
    EXPECT_EQ(NativeMoneyKeypadRules::amountAccessibleText(QStringLiteral("1000.5")),
              QStringLiteral("Amount, 1,000.5 dollars"));

    // The available amount is in cents; without one the wallet has no balance, which the rule has
    // to tell apart from a balance of zero.
    const auto wallet = [](const char* id, std::optional<qint64> available) {
        NativeNaturalWallet w{QString::fromLatin1(id), QStringLiteral("Everyday"), QStringLiteral("active"),
                              QStringLiteral("wallet"), std::nullopt};
        if (available)
            w.balance = NativeNaturalWallet::Balance{*available, *available, QStringLiteral("USD")};
        return w;
    };
    // In dollars: w1 has 12,500.00, w2 is unknown and w3 is overdrawn by 5.00.
    const std::vector<NativeNaturalWallet> wallets{wallet("w1", 1250000), wallet("w2", std::nullopt),
                                                   wallet("w3", -500)};
    // An empty said means no shortfall. Sending 12500 takes w1 to exactly zero and passes;
    // 12500.01 is 1,250,001 cents against 1,250,000 and does not. A request, an unknown balance
    // (w2) and a wallet not in the list (w9) say nothing. For the overdrawn w3 a zero amount
    // passes, and the sentence for one cent gives $0.00 as available rather than a negative sum.
    const struct {
        const char* kind;
        const char* amount;
        const char* walletID;
        std::optional<const char*> said;
    } cases[] = {
        {"send", "12500", "w1", std::nullopt},
        {"send", "12500.01", "w1", "The amount is more than the $12,500.00 available in Everyday."},
        {"send", "12600", "w1", "The amount is more than the $12,500.00 available in Everyday."},
        {"request", "12600", "w1", std::nullopt},
        {"send", "12600", "w2", std::nullopt},
        {"send", "12600", "w9", std::nullopt},
        {"send", "0", "w3", std::nullopt},
        {"send", "0.01", "w3", "The amount is more than the $0.00 available in Everyday."},
    };
    for (const auto& c : cases) {
        const NaturalMoneyDraft d{QString::fromLatin1(c.kind),
                                  QString::fromLatin1(c.amount),
                                  QStringLiteral("USD"),
                                  {},
                                  QString::fromLatin1(c.walletID)};
        const auto said = NaturalMoneyDetailsRules::balanceShortfall(d, wallets);
        EXPECT_EQ(said, c.said ? std::optional(QString::fromLatin1(*c.said)) : std::nullopt)
            << c.kind << " " << c.amount << " from " << c.walletID;
    }
}

TEST(NaturalMoneyRules, ReviewCardTexts)
{
    NaturalMoneyProposal request = proposal("REVIEW", "request");
    // The second argument is a wallet name to fall back on, and the third says that the outcome is
    // unconfirmed. The card writes the proposal's own currency code and amount, "USD 12.50", not
    // the dollar text of the keypad and the details.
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
    // A quoted fee takes the place of the first line of the note, where the card otherwise says
    // that fees are not quoted.
    request.fees = QStringLiteral("0.30");
    EXPECT_EQ(NaturalMoneyReviewText::of(request, std::nullopt, false).note.front(), QStringLiteral("Fees: 0.30"));
    // The unconfirmed flag outranks the proposal's status: this one still says REVIEW, yet the
    // headline and the status speak of an open outcome.
    t = NaturalMoneyReviewText::of(proposal("REVIEW"), std::nullopt, true);
    EXPECT_EQ(t.headline, QStringLiteral("Checking the outcome"));
    EXPECT_EQ(t.status, QStringLiteral("Unconfirmed"));
    EXPECT_EQ(t.wallet, QStringLiteral("w1")) << "the raw id without any name";
    EXPECT_EQ(t.note.size(), 2);
    EXPECT_EQ(NaturalMoneyReviewText::of(proposal("UNKNOWN"), std::nullopt, false).note,
              QStringList{"Don’t submit another movement while this outcome is unconfirmed."});
    EXPECT_EQ(NaturalMoneyReviewText::of(proposal("SUBMITTED"), std::nullopt, false).note,
              QStringList{"This is not a completed payment. Open Natural for updates."});
    // A message on the proposal replaces the built-in note, so the warning that a submitted
    // movement is not a completed payment, shown just above, is gone here. The wallet's name is
    // taken from the proposal, then from the argument, and last comes the raw id.
    NaturalMoneyProposal told = proposal("SUBMITTED");
    told.message = QStringLiteral("Queued at Natural.");
    told.wallet_name = QStringLiteral("Main");
    t = NaturalMoneyReviewText::of(told, QStringLiteral("Everyday"), false);
    EXPECT_TRUE(t.note.isEmpty());
    EXPECT_EQ(t.wallet, QStringLiteral("Main")) << "the proposal's own name first";
    // The status code is turned into words, PENDING_CLAIM to "Pending claim", and the record id
    // becomes the reference the card shows.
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
    EXPECT_DOUBLE_EQ(page->choiceOpacity(), Metrics::disabledOpacity);
    // A pixel close to the corner, clear of the amount and the keys, so it shows the page's
    // background alone.
    const QColor tint = page->grab().toImage().pixelColor(4, 4);
    EXPECT_GT(tint.green(), tint.red() + 40) << "the page is washed in the assistant's colour";
    // The amount is still empty, so the click must neither change the page nor start a movement.
    page->sendButton()->click();
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->keypad()) << "dimmed buttons do nothing";
    // The feedback counter goes up only when a press changes the amount. Delete on an empty
    // amount, a second point and a third decimal leave both as they were. A 5 after a lone 0
    // replaces it, giving "5" and not "05".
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
    // Eight presses but five impacts, one for each change: 0, 5, the point, 0 and 1.
    EXPECT_EQ(haptics.impacts, 5);
    EXPECT_DOUBLE_EQ(haptics.lastIntensity, 0.6);
    EXPECT_EQ(page->amountLabel()->text(), QStringLiteral("$5.01"));
    EXPECT_DOUBLE_EQ(page->choiceOpacity(), 1.0);
    EXPECT_EQ(page->grid()->keys().size(), 12u);

    // A keypad without decimals, reading a constant empty amount and ignoring what is written
    // back. It has eleven keys instead of twelve, and looking up the point finds none.
    NativeMoneyKeypad whole({[] { return QString(); }, [](const QString&) {}}, false, 56, haptics);
    EXPECT_EQ(whole.keys().size(), 11u) << "the decimal place is an empty cell";
    EXPECT_FALSE(whole.key(QStringLiteral(".")));

    // One click does two things: it sets the draft's kind and moves on to the details, whose
    // wording follows the kind.
    page->requestButton()->click();
    EXPECT_EQ(sheet->store().draft().kind, QStringLiteral("request"));
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->detailsForm());
    NaturalMoneyDetails* form = sheet->detailsForm();
    EXPECT_EQ(form->amountLabel()->text(), QStringLiteral("$5.01"));
    EXPECT_EQ(form->recipientHeader()->text(), QStringLiteral("Request from"));
    EXPECT_EQ(form->walletLabel()->text(), QStringLiteral("Receive into"));
    EXPECT_EQ(form->submitButton()->text(), QStringLiteral("Request $5.01"));
    EXPECT_FALSE(form->submitButton()->isEnabled()) << "no recipient yet";
    // Going back to the amount changes the page and nothing else, so the user can correct it
    // without typing it all again.
    form->editAmountButton()->click();
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->keypad());
    EXPECT_EQ(sheet->store().draft().amount, QStringLiteral("5.01")) << "the draft stays";
}

// The keyboard types on the keypad as its drawn keys do, wherever the focus is in the sheet; Return
// goes on with "Send" once the amount is valid, and the keys type no amount once the details show.
TEST_F(NaturalMoneySheetTest, TheKeyboardTypesTheAmountAsTheDrawnKeysDo)
{
    auto sheet = opened();
    NaturalMoneyKeypad* page = sheet->keypad();
    EXPECT_EQ(sheet->focusWidget(), page) << "the amount is typed from the start";
    // Focus on the page itself, on a drawn digit and on the close button. A focused button could
    // take a key for itself, so the same presses must give the same amounts from all three.
    QWidget* const elsewhere[] = {page, page->grid()->key(QStringLiteral("5")), sheet->closeButton()};
    // The amount column is the draft after the press, starting from empty. A row that repeats the
    // amount before it is a press that must be ignored, such as the main keyboard's comma, a digit
    // with Control, a letter or Delete.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* amount;
    } presses[] = {
        {Qt::Key_Return, Qt::NoModifier, ""}, // nothing to send yet
        {Qt::Key_1, Qt::NoModifier, "1"},
        {Qt::Key_2, Qt::NoModifier, "12"},
        {Qt::Key_6, Qt::KeypadModifier, "126"},
        {Qt::Key_0, Qt::NoModifier, "1260"},
        {Qt::Key_0, Qt::NoModifier, "12600"},
        {Qt::Key_Backspace, Qt::NoModifier, "1260"},
        {Qt::Key_Comma, Qt::NoModifier, "1260"}, // a comma of the main keyboard is no point
        {Qt::Key_Period, Qt::KeypadModifier, "1260."}, // the keypad's decimal key
        {Qt::Key_Backspace, Qt::NoModifier, "1260"},
        {Qt::Key_Comma, Qt::KeypadModifier, "1260."}, // the keypad's decimal key where it types a comma
        {Qt::Key_Backspace, Qt::NoModifier, "1260"},
        {Qt::Key_Period, Qt::NoModifier, "1260."},
        {Qt::Key_5, Qt::NoModifier, "1260.5"},
        {Qt::Key_1, Qt::ControlModifier, "1260.5"}, // a shortcut, not a digit
        {Qt::Key_X, Qt::NoModifier, "1260.5"},
        {Qt::Key_Delete, Qt::NoModifier, "1260.5"},
    };
    int effective = 0;
    for (QWidget* target : elsewhere) {
        SCOPED_TRACE(target->metaObject()->className());
        // The table assumes an empty amount, so each target starts over. The impacts are read
        // after this reset, so that the count covers the key presses alone.
        sheet->store().setAmount(QString());
        const int before = haptics.impacts;
        for (const auto& p : presses) {
            const QString previous = sheet->store().draft().amount;
            QTest::keyClick(target, p.key, p.modifiers);
            EXPECT_EQ(sheet->store().draft().amount, QString::fromLatin1(p.amount)) << int(p.key);
            // Adds one when the press changed the draft. For this table that makes 12 of the 17
            // presses, and the haptics must have ticked as often.
            effective += previous != sheet->store().draft().amount;
        }
        EXPECT_EQ(haptics.impacts - before, effective) << "a tick for each press that changed the amount";
        effective = 0;
        EXPECT_EQ(page->amountLabel()->text(), QStringLiteral("$1,260.5"));
        EXPECT_EQ(sheet->pages()->currentWidget(), page);
    }

    NativeMoneyKeypad whole({[] { return QString(); }, [](const QString&) {}}, false, 56, haptics);
    // The event carries the text of a point as well as its key, so it is the missing decimal key
    // that makes keyFor return nothing.
    QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
    EXPECT_EQ(whole.keyFor(point), QString()) << "no decimal key, no decimal point";
    // The keypad's decimal key is told by the key, whatever text the layout gives it.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        const char* typed;
    } decimals[] = {
        {Qt::Key_Period, Qt::KeypadModifier, "", "."},  {Qt::Key_Comma, Qt::KeypadModifier, "", "."},
        {Qt::Key_Period, Qt::KeypadModifier, ",", "."}, {Qt::Key_Comma, Qt::NoModifier, ",", ""},
        {Qt::Key_Comma, Qt::ShiftModifier, ",", ""},
    };
    // An empty result means the press belongs to no drawn key. Both keypad decimals give a point
    // even with no text or with a comma as text; a comma without the keypad modifier gives
    // nothing, with or without Shift.
    for (const auto& d : decimals) {
        QKeyEvent press(QEvent::KeyPress, d.key, d.modifiers, QString::fromLatin1(d.text));
        EXPECT_EQ(page->grid()->keyFor(press), QString::fromLatin1(d.typed)) << int(d.key) << " " << d.text;
    }

    // The focus is on the close button, yet Enter goes on with Send, because the amount left by
    // the loop, 1260.5, is valid.
    QTest::keyClick(sheet->closeButton(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->detailsForm());
    EXPECT_EQ(sheet->store().draft().kind, QStringLiteral("send"));
    NaturalMoneyDetails* form = sheet->detailsForm();
    form->recipientField()->setFocus();
    // The digit and the Backspace belong to the recipient's field here, and the 9 goes to the
    // sheet itself. None of them may reach the amount while the details show.
    QTest::keyClicks(form->recipientField(), QStringLiteral("7"));
    QTest::keyClick(form->recipientField(), Qt::Key_Backspace);
    QTest::keyClick(sheet.get(), Qt::Key_9);
    EXPECT_EQ(sheet->store().draft().amount, QStringLiteral("1260.5")) << "the details are not the keypad";

    // Back on the keypad, Return takes the choice that has the focus.
    form->editAmountButton()->click();
    EXPECT_EQ(sheet->focusWidget(), page);
    // The draft's kind is still "send" from the Enter above, so a change to "request" shows that
    // Return took the focused button and not the default choice.
    page->requestButton()->setFocus();
    QTest::keyClick(page->requestButton(), Qt::Key_Return);
    EXPECT_EQ(sheet->store().draft().kind, QStringLiteral("request"));
    EXPECT_EQ(sheet->pages()->currentWidget(), form);
}

// Dimmed, "Send" and "Request" stay black and white with a legible label, in both appearances: like
// the kit's actions they dim towards the page's own colour, not towards the accent washed over it.
TEST_F(NaturalMoneySheetTest, DimmedChoicesStayBlackAndWhiteAndLegible)
{
    // Relative luminance from 0 for black to 1 for white. The inner function undoes the sRGB curve
    // of a channel before the three are weighted.
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    // Taking the larger luminance over the smaller makes the order of the colours irrelevant. The
    // ratio runs from 1 for equal luminance to 21 for black on white: 1.05 / 0.05.
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double x = luminance(a), y = luminance(b);
        return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
    };
    auto sheet = opened();
    NaturalMoneyKeypad* page = sheet->keypad();
    sheet->resize(460, 720);
    QCoreApplication::processEvents();
    // The theme's traits are shared by the whole process, so they are kept here and put back at
    // the end. The loop uses EXPECT and no ASSERT, since an early return would leave the dark
    // appearance to later tests.
    const ThemeTraits before = Theme::traits();
    for (const bool dark : {false, true}) {
        ThemeTraits traits = before;
        traits.dark = dark;
        Theme::setTraits(traits);
        for (const char* amount : {"", "5"}) {
            SCOPED_TRACE(std::string(dark ? "dark, " : "light, ") + (*amount ? "valid" : "no amount"));
            sheet->store().setAmount(QString::fromLatin1(amount));
            // The theme and the amount have just changed beneath the page, so it is refreshed
            // before the picture is taken.
            page->refresh();
            const QImage shot = page->grab().toImage();
            for (const QPushButton* choice : {page->sendButton(), page->requestButton()}) {
                const QRect r(choice->mapTo(page, QPoint()), choice->size());
                // Sampled at mid-height, one button height in from the left: past the rounded end
                // and before the centred label, so the pixel is the fill alone.
                const QColor fill = shot.pixelColor(r.left() + r.height(), r.center().y());
                // A neutral grey has equal channels. The two differences may add up to 4, which
                // leaves room for rounding but not for a visible tint.
                EXPECT_LE(std::abs(fill.red() - fill.green()) + std::abs(fill.green() - fill.blue()), 4)
                    << "no accent shows through: " << fill.name().toStdString();
                // The label's contrast is that of its strongest pixel against the fill, searched
                // in the middle half of the button each way so that the outline and the page
                // around it do not count. Softened glyph edges score lower and lose to the
                // strokes' cores. The search starts at 1, the contrast of a colour with itself.
                double label = 1;
                for (int x = r.left() + r.width() / 4; x < r.right() - r.width() / 4; ++x)
                    for (int y = r.top() + r.height() / 4; y < r.bottom() - r.height() / 4; ++y)
                        label = std::max(label, contrast(shot.pixelColor(x, y), fill));
                // A valid amount needs nearly full black on white; a dimmed choice has to keep at
                // least 3 to 1.
                EXPECT_GE(label, *amount ? 15.0 : 3.0) << choice->text().toStdString();
            }
        }
    }
    Theme::setTraits(before);
}

// However short the sheet (down to what it has over the smallest window), every key shows with the
// choice row, without scrolling; with room, as designed. The keys stay put while a long amount shrinks.
TEST_F(NaturalMoneySheetTest, TheKeypadFitsTheSheetAndStaysPutAsTheAmountGrows)
{
    auto sheet = opened();
    NaturalMoneyKeypad* page = sheet->keypad();
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // Places a widget in the page's coordinates, so that widgets with different parents can be
    // compared.
    const auto at = [page](const QWidget* w) { return QRect(w->mapTo(page, QPoint()), w->size()); };
    // Laying out can post further layout requests, so one turn of the event loop may not be enough
    // after a resize or a new amount.
    const auto settle = [] {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    };
    for (const int height : {720, 560, 444}) {
        SCOPED_TRACE(height);
        sheet->resize(460, height);
        settle();
        ASSERT_EQ(sheet->height(), height);
        // The keys must lie wholly within the scroll area's viewport, which means that they show
        // without scrolling. The two choices are held to the page's bounds instead.
        const QRect shown = at(scroll->viewport());
        for (const NaturalMoneyKey* key : page->grid()->keys())
            EXPECT_TRUE(shown.contains(at(key))) << key->key().toStdString();
        for (const QWidget* choice : {page->sendButton(), page->requestButton()})
            EXPECT_TRUE(page->rect().contains(at(choice)));
        // At the full height the keys have their designed 68; on shorter sheets they may shrink,
        // but not below 44.
        if (height == 720)
            EXPECT_EQ(page->grid()->keys().front()->height(), 68) << "as designed";
        else
            EXPECT_GE(page->grid()->keys().front()->height(), 44);
    }

    sheet->resize(460, 720);
    settle();
    // The grid's place before anything is typed. It is compared after each press, since a single
    // jump in the middle of typing would be missed by a check at the end.
    const QRect keys = at(page->grid());
    // Fifteen presses: a 1, eleven zeros, the point and two nines, which make 100,000,000,000.99.
    for (const char* key : {"1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", ".", "9", "9"}) {
        page->grid()->key(QString::fromLatin1(key))->click();
        settle();
        EXPECT_EQ(at(page->grid()), keys) << page->amountLabel()->text().toStdString();
    }
    EXPECT_EQ(page->amountLabel()->text(), QStringLiteral("$100,000,000,000.99"));
}

// A payment past the chosen wallet's balance is said over "Send", which stays disabled until the
// amount is one the wallet covers. A refusal goes once the amount or the recipient changes; the
// heading and the button write the amount alike.
TEST_F(NaturalMoneySheetTest, APaymentPastTheBalanceCannotBeSentAndARefusalGoesWithItsDraft)
{
    auto sheet = opened({wallet("w1", "active", "wallet", "USD", QStringLiteral("Everyday"))});
    NaturalMoneyKeypad* page = sheet->keypad();
    // 1260 is ten dollars more than the wallet's 1,250.00. The keypad still lets it through to the
    // details, where the shortfall is told.
    for (const char* key : {"1", "2", "6", "0"})
        page->grid()->key(QString::fromLatin1(key))->click();
    EXPECT_EQ(page->amountLabel()->text(), QStringLiteral("$1,260"));
    page->sendButton()->click();
    NaturalMoneyDetails* form = sheet->detailsForm();
    EXPECT_EQ(form->amountLabel()->text(), QStringLiteral("$1,260.00"));
    EXPECT_EQ(form->submitButton()->text(), QStringLiteral("Send $1,260.00"));
    EXPECT_FALSE(form->shortfallLabel()->isHidden());
    EXPECT_EQ(form->shortfallLabel()->text(),
              QStringLiteral("The amount is more than the $1,250.00 available in Everyday."));
    EXPECT_TRUE(form->errorLabel()->isHidden());
    form->recipientField()->setFocus();
    // With a recipient filled in, the balance is what still keeps the button disabled. The click
    // that follows must record no proposal.
    QTest::keyClicks(form->recipientField(), QStringLiteral("sam@example.com"));
    EXPECT_FALSE(form->submitButton()->isEnabled()) << "more than the wallet has";
    form->submitButton()->click();
    EXPECT_TRUE(client.proposals.empty());
    // In a sheet as short as the smallest window gives, what is said and the button stay in view.
    sheet->resize(460, 444);
    // A widget's visible region equals its whole rectangle only when no ancestor clips it and no
    // sibling covers it, so a line cut in half fails as well.
    const auto inView = [](std::initializer_list<const QWidget*> widgets) {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        for (const QWidget* w : widgets)
            EXPECT_EQ(w->visibleRegion(), QRegion(w->rect())) << w->metaObject()->className();
    };
    inView({form->shortfallLabel(), form->submitButton()});

    // The most the wallet has is offered.
    form->editAmountButton()->click();
    // Two deletes take 1260 to 12, and 5 and 0 make it 1250: exactly the balance, which counts as
    // covered.
    for (const char* key : {"delete", "delete", "5", "0"})
        page->grid()->key(QString::fromLatin1(key))->click();
    page->sendButton()->click();
    EXPECT_TRUE(form->shortfallLabel()->isHidden());
    ASSERT_TRUE(form->submitButton()->isEnabled());
    // Submits the current draft, fails the newest proposal with a 422 and waits for the error to
    // show. It can be run again because the form stays open after a refusal. An ASSERT inside
    // leaves just this lambda, hence the ASSERT_NO_FATAL_FAILURE around the calls.
    const auto refused = [&] {
        form->submitButton()->click();
        ASSERT_FALSE(client.proposals.empty());
        client.proposals.back().failStatus(422);
        ASSERT_TRUE(waitUntil([&] { return !sheet->store().busy(); }));
        EXPECT_FALSE(form->errorLabel()->isHidden());
        EXPECT_EQ(form->errorLabel()->text(), QString::fromUtf8(NaturalMoneyStore::notSubmittedMessage));
    };
    ASSERT_NO_FATAL_FAILURE(refused());
    // Taking one letter off the address is enough to clear the refusal. What is left still counts
    // as a recipient, so the draft can be submitted and refused once more.
    QTest::keyClick(form->recipientField(), Qt::Key_Backspace);
    EXPECT_TRUE(form->errorLabel()->isHidden()) << "another recipient";
    ASSERT_NO_FATAL_FAILURE(refused());
    inView({form->errorLabel(), form->submitButton()});

    form->editAmountButton()->click();
    // Four deletes empty 1250 before 12.5 is typed. The keypad shows $12.5 as typed and the
    // details $12.50.
    for (const char* key : {"delete", "delete", "delete", "delete", "1", "2", ".", "5"})
        page->grid()->key(QString::fromLatin1(key))->click();
    EXPECT_EQ(page->amountLabel()->text(), QStringLiteral("$12.5"));
    page->sendButton()->click();
    EXPECT_TRUE(form->errorLabel()->isHidden()) << "another amount";
    EXPECT_TRUE(form->shortfallLabel()->isHidden());
    EXPECT_EQ(form->amountLabel()->text(), QStringLiteral("$12.50"));
    EXPECT_EQ(form->submitButton()->text(), QStringLiteral("Send $12.50"));
    EXPECT_TRUE(form->submitButton()->isEnabled());
}

// "Pay from" reads as "Send to" does, and its picker is drawn as the recipient's field: the same
// outline, corners, fill and height, and the same font, where the platform draws a grey button.
TEST_F(NaturalMoneySheetTest, TheWalletPickerTakesTheFieldsLookUnderALabelLikeSendTo)
{
    // Declared before the sheet, so it is destroyed after it and the style holds for the sheet's
    // whole life.
    const ScopedKitStyle kit;
    auto sheet = opened({wallet("w1", "active", "wallet", "USD", QStringLiteral("Everyday"))});
    sheet->resize(460, 720);
    sheet->store().setAmount(QStringLiteral("5"));
    sheet->keypad()->sendButton()->click();
    NaturalMoneyDetails* form = sheet->detailsForm();
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();

    QComboBox* picker = form->walletPicker();
    QLineEdit* field = form->recipientField();
    EXPECT_EQ(picker->font(), field->font());
    // The sizes must match for the comparison below too, since it walks both pictures by the
    // field's height.
    EXPECT_EQ(picker->size(), field->size());
    const QImage drawn = picker->grab().toImage();
    const QImage wanted = field->grab().toImage();
    // The leading edge, up to where the text starts: the outline, the rounded corners and the fill.
    int differing = 0;
    // Stops two pixels short of the padding, because beyond it the wallet's name and the empty
    // field would differ rightly. Up to there not one pixel may differ.
    for (int x = 0; x < KitStyle::fieldPadding - 2; ++x)
        for (int y = 0; y < wanted.height(); ++y)
            differing += drawn.pixel(x, y) != wanted.pixel(x, y);
    EXPECT_EQ(differing, 0);

    EXPECT_EQ(form->walletLabel()->text(), QStringLiteral("Pay from"));
    EXPECT_EQ(form->walletLabel()->font(), form->recipientHeader()->font());
    const auto* label = qobject_cast<MiniDesignLabel*>(form->walletLabel());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->colour(), qobject_cast<MiniDesignLabel*>(form->recipientHeader())->colour());
    // The label's bottom edge, in the form's coordinates, must be no lower than the picker's top.
    EXPECT_LE(form->walletLabel()->mapTo(form, QPoint(0, form->walletLabel()->height())).y(),
              picker->mapTo(form, QPoint()).y())
        << "above it";
}

TEST_F(NaturalMoneySheetTest, TheDetailsFormAuthorisesAndTheOutcomePageFollows)
{
    // The vault comes first but is not eligible, so the draft starts with w1 and the picker offers
    // two of the three wallets.
    NativeNaturalWallet vault = wallet("v1", "active", "vault");
    auto sheet = opened({vault, wallet("w1", "active", "wallet", "USD", QStringLiteral("Everyday")), wallet("w2")});
    EXPECT_EQ(sheet->store().draft().wallet_id, QStringLiteral("w1")) << "the first eligible wallet";
    sheet->store().setAmount(QStringLiteral("12.5"));
    sheet->keypad()->sendButton()->click();
    NaturalMoneyDetails* form = sheet->detailsForm();
    EXPECT_EQ(form->walletPicker()->count(), 2);
    EXPECT_EQ(form->walletPicker()->currentText(), QStringLiteral("Everyday"));
    form->recipientField()->setFocus();
    // The draft keeps the spaces exactly as typed, so the field does not change under the user;
    // the recipient is trimmed for the proposal that is sent.
    QTest::keyClicks(form->recipientField(), QStringLiteral(" sam@example.com "));
    EXPECT_EQ(sheet->store().draft().recipient, QStringLiteral(" sam@example.com "));
    ASSERT_TRUE(form->submitButton()->isEnabled());
    EXPECT_EQ(form->submitButton()->text(), QStringLiteral("Send $12.50"));
    form->submitButton()->click();
    // The call is recorded at once but not answered, which holds the sheet in its busy state for
    // the checks that follow.
    ASSERT_EQ(client.proposals.size(), 1u);
    EXPECT_EQ(client.proposals[0].get<0>().recipient, QStringLiteral("sam@example.com"));
    EXPECT_FALSE(sheet->closeButton()->isEnabled());
    EXPECT_FALSE(form->recipientField()->isEnabled()) << "nothing reacts while busy";
    EXPECT_TRUE(form->submitButton()->busy());
    // Sent straight to the dialog, where Escape would normally dismiss it. While a submission is
    // running it must not.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet.get(), &escape);
    EXPECT_TRUE(sheet->isVisible()) << "no dismissal while busy";

    // The fee is what stops the chain: the proposal comes back for review with the mismatch
    // message and waits for a decision. The same draft answered without a fee, further down, goes
    // on to be confirmed by itself.
    NaturalMoneyProposal fees = proposal("REVIEW");
    fees.fees = QStringLiteral("0.30");
    client.proposals[0].answer(fees);
    ASSERT_TRUE(waitUntil([&] { return !sheet->store().busy(); }));
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->outcomePage());
    // The reference is already saved at the review, before anything is confirmed, so closing the
    // sheet here would not lose the movement.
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

    // The same draft again, this time answered without a fee. The store then confirms without
    // asking, so a confirm call appears although no button was pressed for it.
    form->submitButton()->click();
    client.proposals.back().answer(proposal("REVIEW"));
    ASSERT_TRUE(waitUntil([&] { return client.confirms.size() == 1; }));
    EXPECT_EQ(sheet->pages()->currentWidget(), sheet->detailsForm()) << "the form stays for the whole chain";
    // A network error does not tell whether the confirmation arrived. The sheet therefore offers
    // neither a second confirmation nor an edit, only a check of the state.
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
    // A completed movement with a record id is final: the one action left is Done, and the next
    // return to the foreground asks nothing more.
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
    // Done forgets the saved reference and closes the sheet, while the close button, tested below,
    // keeps the reference.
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
    // In a dialog Return can press a default button even when the focus is in a field. The draft
    // is complete here, so a stray press of the submit button would show up as a proposal, and one
    // of the close button would hide the sheet.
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
    // Saved before the sheet opens, as if an earlier one had been left with its movement
    // unresolved.
    references->setValue(key(), QStringLiteral("nap_1"));
    auto sheet = opened();
    EXPECT_FALSE(sheet->initialized()) << "the status check runs under the placeholder";
    ASSERT_EQ(client.statuses.size(), 1u);
    // A failed check still ends the placeholder. The sheet then stays on the outcome page and not
    // the keypad, so no new movement can be started while the old one is open.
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
    // Answers the second check. EXECUTING without a record id leaves the outcome open, so the
    // button to check again is all there is.
    checked(*sheet, proposal("EXECUTING"));
    EXPECT_EQ(titles(NaturalMoneySheetPresentation::actions(sheet->store())), QStringList{"Check confirmation state"})
        << "executing without a record is not safe to leave";
    sheet->closeButton()->click();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(references->value(key()), QStringLiteral("nap_1")) << "Close keeps the reference";

    auto again = opened();
    ASSERT_EQ(client.statuses.size(), 3u) << "the next opening checks again";
    // Unlike EXECUTING, SUBMITTED counts as handed over even without a record id, so the sheet
    // offers Done.
    checked(*again, proposal("SUBMITTED"));
    EXPECT_EQ(titles(NaturalMoneySheetPresentation::actions(again->store())), QStringList{"Done"});

    // References that cannot be read open at the gate too, saying why, with nothing to send or check
    // until the user says the movement was checked in Natural: then the keypad, now and next time.
    QFile::remove(references->path());
    QFile damaged(references->path());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // JSON cut off in the middle of a key, so the file exists and opens but cannot be parsed. That
    // must not be taken for having no reference.
    damaged.write("{\"natural.money");
    damaged.close();
    auto unreadable = opened();
    ASSERT_TRUE(waitUntil([&] { return unreadable->initialized(); }));
    EXPECT_EQ(unreadable->pages()->currentWidget(), unreadable->outcomePage());
    EXPECT_TRUE(
        labelTexts(*unreadable->outcomePage()).contains(QString::fromUtf8(NaturalMoneyStore::unreadableMessage)));
    // Still the three checks from before: with no readable id there is nothing to ask the backend
    // about.
    EXPECT_EQ(client.statuses.size(), 3u);
    actions = unreadable->outcomeActions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("I’ve checked it in Natural"));
    // The user's word takes the place of a check: the keypad opens with the first eligible wallet
    // already chosen, as in a fresh sheet.
    actions[0]->click();
    EXPECT_EQ(unreadable->pages()->currentWidget(), unreadable->keypad());
    EXPECT_EQ(unreadable->store().draft().wallet_id, QStringLiteral("w1"));
    unreadable->closeButton()->click();
    // The acknowledgement has to last. A new sheet over the same references goes straight to the
    // keypad, with no gate and no status call.
    auto next = opened();
    ASSERT_TRUE(waitUntil([&] { return next->initialized(); }));
    EXPECT_EQ(next->pages()->currentWidget(), next->keypad());
    EXPECT_EQ(client.statuses.size(), 3u);
}

// The store outlives its sheet: a first check that answers after the sheet went finishes nothing.
TEST_F(NaturalMoneySheetTest, AFirstCheckAnsweringAfterItsSheetWentTouchesNoSheet)
{
    references->setValue(key(), QStringLiteral("nap_1"));
    auto sheet = opened();
    ASSERT_EQ(client.statuses.size(), 1u);
    // The test takes its own share of the store, so the store can still be watched once the sheet
    // is destroyed with its first check unanswered.
    const std::shared_ptr<NaturalMoneyStore> store = sheet->store().shared_from_this();
    sheet.reset();
    client.statuses[0].answer(proposal("SUBMITTED"));
    EXPECT_TRUE(waitUntil([&] { return !store->busy(); })) << "the store still takes its answer";
}

TEST_F(NaturalMoneySheetTest, ASessionChangeClosesTheSheetEvenWhileBusy)
{
    auto sheet = opened();
    // The draft is filled in through the store, as the test is about what happens after the
    // submission and not about typing.
    sheet->store().setAmount(QStringLiteral("3"));
    sheet->store().setRecipient(QStringLiteral("sam"));
    sheet->keypad()->sendButton()->click();
    sheet->detailsForm()->submitButton()->click();
    ASSERT_TRUE(sheet->store().busy());
    const qint64 generation = sheet->store().generation();
    // Another token means another session, so the sheet closes at once, although a busy sheet
    // refuses Escape. The changed generation is how the running submission finds out that it no
    // longer counts.
    session->setToken(QStringLiteral("tok-2"));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_NE(sheet->store().generation(), generation);
    // The answer arrives after the sheet has closed. Its id is still saved, so the movement can be
    // found again.
    client.proposals[0].answer(proposal("REVIEW"));
    ASSERT_TRUE(waitUntil([&] { return !sheet->store().busy(); }));
    EXPECT_TRUE(client.confirms.empty()) << "an invalidated submission saves the review but confirms nothing";
    EXPECT_EQ(references->value(key()), QStringLiteral("nap_1"));

    // No token: the start task binds nothing.
    session->setToken(std::nullopt);
    // Without a token there is no account to make a key from, so the store's key stays empty and
    // the sheet opens on the keypad without a check, even though a reference was saved just above.
    auto signedOut = opened();
    EXPECT_TRUE(signedOut->initialized());
    EXPECT_FALSE(signedOut->store().key());
    EXPECT_EQ(signedOut->pages()->currentWidget(), signedOut->keypad());
}

} // namespace tessary::test
