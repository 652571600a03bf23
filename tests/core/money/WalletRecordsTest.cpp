/*
 * Checks the wallet records as plain values: which JSON they accept, the texts and totals they
 * derive, and which links they let through. Small helpers fill in just the fields a test needs and
 * leave the rest at their defaults. Links are compared with one web origin that an environment
 * variable can replace while the program runs, so the last test changes that variable and the
 * others count on it being unset. Amounts are qint64 in the currency's smallest unit, and a result
 * that would overflow becomes no value instead of wrapping.
 */
#include "TessaryCore/money/NativeLinkBalance.h"
#include "TessaryCore/money/NativeWalletModels.h"
#include "TessaryCore/net/APIError.h"

#include "tests/support/Decodes.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace tessary;

namespace {

// This is the built-in host and does not follow the environment variable, so the last test can use
// it as a host that must be refused while the variable is set.
const QString host = QString::fromLatin1(linkWebHost);

// No lines are set, so title() falls back to the merchant name.
NativeWalletPurchase purchase(const char* status, std::optional<QString> approval = std::nullopt)
{
    NativeWalletPurchase p;
    p.id = QStringLiteral("p1");
    p.merchant_name = QStringLiteral("Bakery");
    p.status = QString::fromLatin1(status);
    p.approval_url = std::move(approval);
    return p;
}

// The type matters to the subtitle only when both network and bank are missing.
NativeWalletMethod method(std::optional<QString> network, std::optional<QString> bank, std::optional<QString> last4,
                          const char* type = "card")
{
    NativeWalletMethod m;
    m.type = QString::fromLatin1(type);
    m.network = std::move(network);
    m.bank_name = std::move(bank);
    m.last4 = std::move(last4);
    return m;
}

// The limit is in cents, so 2500 stands for $25.00. Without a value per_purchase stays unset,
// which is different from a limit of zero.
NativeLinkBalance balance(const char* status, std::optional<qint64> perPurchase)
{
    NativeLinkBalance b;
    b.approval_policy.status = QString::fromLatin1(status);
    if (perPurchase)
        b.approval_policy.per_purchase = NativeLinkBalance::Money{*perPurchase, QStringLiteral("usd")};
    return b;
}

} // namespace

TEST(NativeWalletRecords, ConnectionAndAccessLoss)
{
    // The status must match "connected" exactly, case included. The second value is optional: left
    // out or true passes, and false blocks even a connected status.
    EXPECT_TRUE((NativeWalletConnection{QStringLiteral("connected")}).connected());
    EXPECT_TRUE((NativeWalletConnection{QStringLiteral("connected"), true}).connected());
    EXPECT_FALSE((NativeWalletConnection{QStringLiteral("connected"), false}).connected());
    EXPECT_FALSE((NativeWalletConnection{QStringLiteral("Connected")}).connected());

    // Exception pointers let the table mix API errors with a foreign exception and with null.
    // Those last two must give false, as accessLost may be handed any failure.
    const struct {
        std::exception_ptr error;
        bool lost;
    } cases[] = {
        {std::make_exception_ptr(APIError::unauthorized()), true},
        {std::make_exception_ptr(APIError::httpError(401, {})), true},
        {std::make_exception_ptr(APIError::httpError(409, {})), true},
        {std::make_exception_ptr(APIError::httpError(403, {})), false},
        {std::make_exception_ptr(APIError::httpError(404, {})), false},
        {std::make_exception_ptr(APIError::httpError(500, {})), false},
        {std::make_exception_ptr(APIError::invalidURL()), false},
        {std::make_exception_ptr(APIError::networkError({})), false},
        {std::make_exception_ptr(APIError::decodingError({})), false},
        {std::make_exception_ptr(std::runtime_error("other")), false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NativeWalletConnection::accessLost(c.error), c.lost);
}

TEST(NativeWalletRecords, PurchasesLinksLabelsAndLineTotals)
{
    // Each variant replaces one key of the sample and says whether the record still decodes. The
    // first leaves out line_items, which is required even when empty, and the second sends the
    // amount as text, which is not converted.
    test::expectKeys<NativeWalletPage>(
        R"({"purchases":[{"id":"p","merchant_name":"m","merchant_url":"u","amount":5,"currency":"USD","status":"created",)"
        R"("line_items":[],"totals":[]}]})",
        {{"purchases",
          R"([{"id":"p","merchant_name":"m","merchant_url":"u","amount":5,"currency":"USD","status":"s","totals":[]}])",
          false},
         {"purchases",
          R"([{"id":"p","merchant_name":"m","merchant_url":"u","amount":"5","currency":"USD","status":"s","line_items":[],"totals":[]}])",
          false}});

    NativeWalletPurchase p = purchase("created");
    EXPECT_EQ(p.title(), QStringLiteral("Bakery"));
    // Once there is a line, its name is the title even if empty. It falls back neither to the
    // second line, Bread, nor to the merchant, Bakery.
    p.line_items = {{QString()}, {QStringLiteral("Bread")}};
    EXPECT_EQ(p.title(), QString()) << "the first line's name, even empty";
    EXPECT_TRUE(purchase("pending_approval").needsAttention());
    EXPECT_TRUE(purchase("requires_action").needsAttention());
    EXPECT_FALSE(purchase("approved").needsAttention());

    // The link itself is good, so the status alone decides: nothing for approved, the URL for
    // pending_approval.
    const QString valid = QStringLiteral("https://") + host + QStringLiteral("/approve/p1");
    EXPECT_FALSE(purchase("approved", valid).approvalURL());
    EXPECT_EQ(purchase("pending_approval", valid).approvalURL(), QUrl(valid));
    // Scheme and host are compared without regard to case, so an upper-case link still passes.
    EXPECT_TRUE(
        purchase("pending_approval", QStringLiteral("HTTPS://") + host.toUpper() + QStringLiteral("/a")).approvalURL());
    // The entries are plain http, a foreign host, a user name before the right host, text that is
    // no URL, and a host that merely begins with the right one. The last would get through a
    // comparison by prefix.
    for (const QString& bad :
         {QStringLiteral("http://") + host + QStringLiteral("/a"), QStringLiteral("https://evil.example/a"),
          QStringLiteral("https://u@") + host + QStringLiteral("/a"), QStringLiteral("not a url"),
          QStringLiteral("https://") + host + QStringLiteral(".evil.example/a")})
        EXPECT_FALSE(purchase("pending_approval", bad).approvalURL()) << bad.toStdString();
    // The activity link is available on a finished purchase, where the approval link above would
    // not be.
    NativeWalletPurchase activity = purchase("succeeded");
    activity.activity_url = valid;
    EXPECT_EQ(activity.activityURL(), QUrl(valid));

    // Status words are matched exactly. "canceled" is known but "cancelled" is not, and neither
    // are "Paid" or "Succeeded", which get the fallback label instead of being shown as they came.
    for (const auto& [word, label] :
         {std::pair{"creation_unknown", "Checking request"}, std::pair{"creating", "Checking request"},
          std::pair{"succeeded", "Paid"}, std::pair{"canceled", "Canceled"},
          std::pair{"cancelled", "Status unavailable"}, std::pair{"Paid", "Status unavailable"},
          std::pair{"Succeeded", "Status unavailable"}, std::pair{"rejected", "Not created"}})
        EXPECT_EQ(purchase(word).statusLabel(), QString::fromLatin1(label)) << word;

    using Line = NativeWalletPurchase::Line;
    const qint64 max = std::numeric_limits<qint64>::max();
    // The last two values are quantity and unit price: 3 × 1999 = 5997. A missing quantity counts
    // as one and a missing price gives no total, while a quantity of 0 gives a real total of 0.
    EXPECT_EQ((Line{{}, {}, 3, 1999}).total(), 5997);
    EXPECT_EQ((Line{{}, {}, std::nullopt, 1999}).total(), 1999);
    EXPECT_EQ((Line{{}, {}, 3, std::nullopt}).total(), std::nullopt);
    EXPECT_EQ((Line{{}, {}, 0, 1999}).total(), 0);
    // Both products leave the qint64 range. The second is the less obvious one: the smallest value
    // times -1 is one more than the largest value.
    EXPECT_EQ((Line{{}, {}, 2, max}).total(), std::nullopt);
    EXPECT_EQ((Line{{}, {}, -1, std::numeric_limits<qint64>::min()}).total(), std::nullopt);
}

TEST(NativeWalletRecords, MethodSubtitleAndExpiration)
{
    // The name is the network, else the bank, else a word chosen by type, Card or Account. That
    // word is used only next to the last four digits, so a method with no details has no subtitle
    // at all.
    EXPECT_EQ(method("visa", std::nullopt, "4242").subtitle(), QStringLiteral("visa ···· 4242"));
    EXPECT_EQ(method(std::nullopt, "Chase", "1111").subtitle(), QStringLiteral("Chase ···· 1111"));
    EXPECT_EQ(method(std::nullopt, std::nullopt, "4242").subtitle(), QStringLiteral("Card ···· 4242"));
    EXPECT_EQ(method(std::nullopt, std::nullopt, "4242", "us_bank_account").subtitle(),
              QStringLiteral("Account ···· 4242"));
    EXPECT_EQ(method("visa", "Chase", std::nullopt).subtitle(), QStringLiteral("visa"));
    EXPECT_EQ(method(std::nullopt, std::nullopt, std::nullopt).subtitle(), std::nullopt);

    NativeWalletMethod m;
    m.exp_month = 3;
    m.exp_year = 2027;
    // The month and the last two digits of the year are both padded to two places: 3 and 2027 give
    // 03/27, and a year of 9 gives 09.
    EXPECT_EQ(m.expiration(), QStringLiteral("03/27"));
    m.exp_month = 12;
    m.exp_year = 2030;
    EXPECT_EQ(m.expiration(), QStringLiteral("12/30"));
    m.exp_month = 11;
    m.exp_year = 9;
    EXPECT_EQ(m.expiration(), QStringLiteral("11/09"));
    m.exp_year.reset();
    EXPECT_EQ(m.expiration(), std::nullopt);
}

TEST(NativeLinkBalance, PermissionTargetBalanceAndSetupLink)
{
    // The amounts below are formatted for a locale, so without pinning it the expected texts would
    // depend on the machine.
    const test::ScopedLocale pinned("en_US", "UTC");
    // The limit is mentioned only when the status is exactly "active" and a limit is set. With
    // "paused" or "Active" the 2500 is ignored and the stricter text is shown, while "unknown" has
    // a text of its own.
    EXPECT_EQ(balance("active", 2500).permissionText(),
              QStringLiteral("No extra approval for purchases below $25.00."));
    EXPECT_EQ(balance("active", std::nullopt).permissionText(), QStringLiteral("Quibb asks before each purchase."));
    EXPECT_EQ(balance("Active", 2500).permissionText(), QStringLiteral("Quibb asks before each purchase."));
    EXPECT_EQ(balance("paused", 2500).permissionText(), QStringLiteral("Quibb asks before each purchase."));
    EXPECT_EQ(balance("unknown", 2500).permissionText(), QStringLiteral("Your spending permission couldn’t refresh."));
    // The yen has no smaller unit, so 1234 is shown whole and not as 12.34.
    EXPECT_EQ((NativeLinkBalance::Money{1234, QStringLiteral("jpy")}).formatted(), QStringLiteral("¥1,234"));

    NativeLinkBalance a = balance("active", 1);
    NativeLinkBalance b = a;
    b.generation = QStringLiteral("g2");
    EXPECT_NE(a, b);
    // Start again from a, or the changed generation would hide whether eligible takes part in the
    // comparison.
    b = a;
    b.eligible = false;
    EXPECT_NE(a, b);
    // The sample has no balance and decodes, so that key is optional. When it is present its
    // content must still be complete: a null available amount fails the whole record.
    test::expectKeys<NativeLinkBalance>(
        R"({"generation":"g","approval_policy":{"status":"active"},"setup_available":true})",
        {{"setup_available", nullptr, false},
         {"approval_policy", R"({"status":"active","per_purchase":{"amount":"1","currency":"USD"}})", false},
         {"balance", R"({"id":"b","available":{"amount":5,"currency":"USD"}})", true},
         {"balance", R"({"available":null})", false}});

    // The amount to add must be a positive multiple of 100, which rules out 550, 0, 50 and -100.
    // The sum is then rounded up to the next hundred: 500 + 1234 = 1734 becomes 1800, while 1700
    // stays. A missing or negative balance gives no target, but 0 is fine. With max - 50 the sum
    // itself overflows. With max - 100 the sum is exactly max, which ends in 07, so the rounding
    // would overflow.
    const qint64 max = std::numeric_limits<qint64>::max();
    const struct {
        qint64 adding;
        std::optional<qint64> to;
        std::optional<qint64> target;
    } targets[] = {
        {500, 1234, 1800},
        {500, 1200, 1700},
        {550, 1200, std::nullopt},
        {0, 1200, std::nullopt},
        {50, 1200, std::nullopt},
        {100, std::nullopt, std::nullopt},
        {100, -300, std::nullopt},
        {100, 0, 100},
        {100, max - 50, std::nullopt},
        {100, max - 100, std::nullopt},
        {-100, 500, std::nullopt},
    };
    for (const auto& t : targets)
        EXPECT_EQ(NativeLinkBalanceSetup::targetBalance(t.adding, t.to), t.target) << t.adding;
    // Unset fields are left out of the JSON, not written as null, so an empty setup encodes as an
    // empty object.
    EXPECT_EQ(json::toBytes(json::encode(NativeLinkBalanceSetup{std::nullopt, 2500})),
              QByteArray(R"({"desired_transaction_limit":2500})"));
    EXPECT_EQ(json::toBytes(json::encode(NativeLinkBalanceSetup{})), QByteArray("{}"));

    // The path must be exactly /balance/setup. A query and a fragment may follow, but even a
    // trailing slash is refused.
    const auto setup = [](const QString& link) { return NativeLinkBalanceSetupResult{link}.url().has_value(); };
    EXPECT_TRUE(setup(QStringLiteral("https://") + host + QStringLiteral("/balance/setup?session=1#x")));
    EXPECT_TRUE(setup(QStringLiteral("HTTPS://") + host.toUpper() + QStringLiteral("/balance/setup")));
    EXPECT_FALSE(setup(QStringLiteral("https://") + host + QStringLiteral("/balance")));
    EXPECT_FALSE(setup(QStringLiteral("https://") + host + QStringLiteral("/balance/setup/")));
    EXPECT_FALSE(setup(QStringLiteral("http://") + host + QStringLiteral("/balance/setup")));
    EXPECT_FALSE(setup(QStringLiteral("https://other.example/balance/setup")));
    EXPECT_FALSE(setup(QStringLiteral("https://me@") + host + QStringLiteral("/balance/setup")));
}

TEST(NativeWalletRecords, TheLinkWebAppIsADeploymentSetting)
{
    const QByteArray variable(linkWebOriginVariable);
    // The environment belongs to the whole process, so the variable is removed on any way out of
    // this test, or later tests would compare against the wrong host.
    struct Restore {
        QByteArray name;
        ~Restore() { qunsetenv(name.constData()); }
    } restore{variable};

    // Only an https origin with nothing after it replaces the shipped host.
    const struct {
        const char* setting;
        const char* origin;
    } settings[] = {
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
        {"https://Link.Example.com/", "https://link.example.com"},
        {"http://127.0.0.1:8443", "https://app.link-wallet.example"},
        {"https://me@127.0.0.1:8443", "https://app.link-wallet.example"},
        {"https://127.0.0.1:8443/wallet", "https://app.link-wallet.example"},
        {"https://127.0.0.1:8443?x=1", "https://app.link-wallet.example"},
        {"127.0.0.1:8443", "https://app.link-wallet.example"},
        {"", "https://app.link-wallet.example"},
    };
    // The variable changes on each round and the result must follow, so linkWebOrigin cannot keep
    // its first answer.
    for (const auto& s : settings) {
        qputenv(variable.constData(), s.setting);
        EXPECT_EQ(linkWebOrigin(), QUrl(QString::fromLatin1(s.origin))) << s.setting;
    }

    // Links are held to the set host and port; the shipped host no longer passes.
    qputenv(variable.constData(), "https://127.0.0.1:8443");
    EXPECT_EQ(linkWebPage(QStringLiteral("/wallet")), QUrl(QStringLiteral("https://127.0.0.1:8443/wallet")));
    const QString approve = QStringLiteral("https://127.0.0.1:8443/approve/0");
    EXPECT_EQ(purchase("pending_approval", approve).approvalURL(), QUrl(approve));
    // A link without a port means 443 and therefore does not match 8443. The others differ in
    // port, host or scheme alone.
    for (const QString& bad :
         {QStringLiteral("https://127.0.0.1/approve/0"), QStringLiteral("https://127.0.0.1:8444/approve/0"),
          QStringLiteral("https://") + host + QStringLiteral("/approve/0"),
          QStringLiteral("http://127.0.0.1:8443/approve/0")})
        EXPECT_FALSE(purchase("pending_approval", bad).approvalURL()) << bad.toStdString();
    EXPECT_TRUE(NativeLinkBalanceSetupResult{QStringLiteral("https://127.0.0.1:8443/balance/setup?session=1")}.url());

    // The shipped origin accepts its host's default port written out.
    qunsetenv(variable.constData());
    // Port 443 is what https uses when none is given, so writing it out names the same origin,
    // while 8443 names another.
    EXPECT_TRUE(
        purchase("pending_approval", QStringLiteral("https://") + host + QStringLiteral(":443/a")).approvalURL());
    EXPECT_FALSE(
        purchase("pending_approval", QStringLiteral("https://") + host + QStringLiteral(":8443/a")).approvalURL());
}
