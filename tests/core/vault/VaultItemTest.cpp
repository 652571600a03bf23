/*
 * Checks the vault's data rules without a store or client: the templates and their starting
 * fields, the JSON read and written for an item, its titles, labels and symbols, and when it is
 * valid. Small builders make an item that passes, and a test then changes a copy and looks at the
 * verdict, so a failure points at that change. Validity depends on the date because of card
 * expiry, so the calls share one fixed time.
 */
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/vault/NativeVaultCard.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/vault/VaultRecords.h"

#include "tests/support/Decodes.h"

#include <QJsonObject>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Fixed so that the card cases don't depend on the day the tests run: 12/30 lies after this date
// and 01/26 before it.
const QDateTime now(QDate(2026, 3, 15), QTime(12, 0), QTimeZone::utc());

NativeVaultItem login(bool stored = false)
{
    NativeVaultItem item;
    // The id marks an item as stored, which relaxes the rule on missing values. It is not a UUID,
    // and a stored item with it is still valid; the UUID rule applies to field ids.
    if (stored)
        item.id = QStringLiteral("item-1");
    item.title = QStringLiteral("Bank");
    item.kind = QStringLiteral("login");
    item.template_ = QStringLiteral("login");
    // The template's order is website, username, password, so index 2 is the password here. The
    // values below and the edits in the tests rely on these positions.
    item.fields = NativeVaultTemplate(NativeVaultTemplate::login).fields();
    item.fields[0].value = QStringLiteral("https://bank.example/login");
    item.fields[1].value = QStringLiteral("ana");
    item.fields[2].value = QStringLiteral("secret");
    return item;
}

// The smallest valid item: one concealed field without a role and no template. The kind can be
// swapped to test other kinds, known or not.
NativeVaultItem custom(const char* kind = "custom")
{
    NativeVaultItem item;
    item.title = QStringLiteral("Locker");
    item.kind = QString::fromLatin1(kind);
    item.fields = {
        NativeVaultField::make(QStringLiteral("Code"), QStringLiteral("text"), true, QStringLiteral("1234"))};
    return item;
}

// Takes the item by value, so a change never leaks into the caller's item and one base item can
// serve several checks.
template <typename Change>
bool validAfter(NativeVaultItem item, Change change)
{
    change(item);
    return item.valid(now);
}

} // namespace

TEST(VaultTemplate, RawValuesAndFreshFields)
{
    EXPECT_EQ(NativeVaultTemplate::allCases().size(), 8u);
    // Raw values match exactly: neither another case nor the enumerator's own spelling is
    // accepted.
    EXPECT_FALSE(NativeVaultTemplate::fromRawValue(u"Card"));
    EXPECT_FALSE(NativeVaultTemplate::fromRawValue(u"driversLicense"));
    EXPECT_EQ(NativeVaultTemplate::fromRawValue(u"drivers_license"), NativeVaultTemplate::driversLicense);
    // A card has no kind of its own. It is a custom item told apart by its template.
    EXPECT_EQ(NativeVaultTemplate(NativeVaultTemplate::card).kind(), QStringLiteral("custom"));
    EXPECT_EQ(NativeVaultTemplate(NativeVaultTemplate::driversLicense).label(), QStringLiteral("Driver’s license"));
    // Two calls must give different field ids, so that items made from the same template don't
    // share them.
    const auto first = NativeVaultTemplate(NativeVaultTemplate::login).fields();
    const auto second = NativeVaultTemplate(NativeVaultTemplate::login).fields();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_NE(first[0].id, second[0].id);
    EXPECT_TRUE(parseUuid(first[0].id));
    EXPECT_EQ(first[0].id, first[0].id.toLower());
    // Comparing an optional with QString() also fails when it is absent, so this proves that
    // template fields start with a value that is present and empty.
    for (const auto& t : NativeVaultTemplate::allCases())
        for (const auto& f : t.fields())
            EXPECT_EQ(f.value, QString()) << t.rawValue().toStdString();
    EXPECT_EQ(first[2].role, QStringLiteral("password"));
    EXPECT_TRUE(first[2].concealed);
    EXPECT_EQ(NativeVaultTemplate(NativeVaultTemplate::card).fields()[1].label, QStringLiteral("Expiration"));
}

TEST(VaultItem, CodecDecodesEveryKeyAndEncodesTheSaveBody)
{
    // Leaves out contact_id, additional_websites and the field's value on purpose; the checks
    // below show how each absence is written back.
    const char* text = R"({"id":"i1","title":" Bank ","kind":"document","person_name":"Ana","template":"passport",)"
                       R"("fields":[{"id":"f","label":"L","type":"text","concealed":true}]})";
    // A field that lacks "concealed" and a website list holding a number are among the rows marked
    // false, whereas a null contact_id is marked true.
    test::expectKeys<NativeVaultItem>(text, {{"fields", nullptr, false},
                                             {"fields", R"([{"id":"f","label":"L","type":"text"}])", false},
                                             {"contact_id", "null", true},
                                             {"additional_websites", "[1]", false}});
    const NativeVaultItem item = json::decode<NativeVaultItem>(QByteArray(text));
    EXPECT_EQ(item.person_name, QStringLiteral("Ana"));
    EXPECT_FALSE(item.fields[0].value);
    const QJsonObject body = json::encode(item).toObject();
    // The title is trimmed on the way out: " Bank " is sent as "Bank".
    EXPECT_EQ(body.value("title").toString(), QStringLiteral("Bank"));
    // Absent in the input, yet written as null, while the absent additional_websites of this
    // passport is left out altogether.
    EXPECT_TRUE(body.contains("contact_id") && body.value("contact_id").isNull());
    EXPECT_FALSE(body.contains("additional_websites"));
    EXPECT_FALSE(body.contains("id"));
    EXPECT_FALSE(body.contains("person_name"));
    EXPECT_EQ(body.value("template").toString(), QStringLiteral("passport"));
    // An unrevealed value is omitted, neither null nor empty, so the body does not pass off a
    // missing value as an empty one.
    EXPECT_FALSE(body.value("fields").toArray().at(0).toObject().contains("value"));
    EXPECT_EQ(json::encode(login()).toObject().value("additional_websites").toArray().size(), 0);

    NativeVaultItem copy = item;
    EXPECT_EQ(qHash(copy), qHash(item));
    // Absent and empty are different states, so equality and the field's hash must both tell them
    // apart.
    copy.fields[0].value = QString();
    EXPECT_NE(copy, item);
    EXPECT_NE(qHash(copy.fields[0]), qHash(item.fields[0]));
}

TEST(VaultItem, PresetTitleKindAndSymbol)
{
    // Builds an item with just the parts that presetTitle is given here: template, typed title and
    // fields. The kind stays custom throughout.
    const auto titled = [](const char* templateRaw, QString title, std::vector<NativeVaultField> fields = {}) {
        NativeVaultItem item;
        item.kind = QStringLiteral("custom");
        item.title = std::move(title);
        item.template_ = QString::fromLatin1(templateRaw);
        item.fields = std::move(fields);
        return item.presetTitle();
    };
    const auto field = [](const char* label, const char* value, std::optional<QString> role = std::nullopt) {
        return NativeVaultField::make(QString::fromLatin1(label), QStringLiteral("text"), false,
                                      QString::fromLatin1(value), role);
    };
    // A title equal to the template's label counts as not chosen, so the trimmed name is put in
    // front of it.
    EXPECT_EQ(titled("passport", "Passport", {field("Name on passport", "  Ana Diaz ")}),
              QStringLiteral("Ana Diaz · Passport"));
    // A title the user typed wins over the name in the fields and is only trimmed.
    EXPECT_EQ(titled("passport", " Travel ", {field("Name on passport", "Ana")}), QStringLiteral("Travel"));
    EXPECT_EQ(titled("passport", "", {field("Name on passport", " ")}), QStringLiteral("Passport"));
    // Only the last four digits of the number go into the title. The next case has no digits at
    // all, so the label stands alone.
    EXPECT_EQ(titled("card", "", {field("N", "4242 4242 4242 4242", QStringLiteral("card_number"))}),
              QStringLiteral("Card · 4242"));
    EXPECT_EQ(titled("card", "", {field("N", "--", QStringLiteral("card_number"))}), QStringLiteral("Card"));
    EXPECT_EQ(titled("wifi", "Wi-Fi", {field("Network name", "")}), QStringLiteral("Wi-Fi"));
    // A network name replaces the label completely, unlike a person's name, which is joined to it.
    EXPECT_EQ(titled("wifi", "", {field("Network name", "Home")}), QStringLiteral("Home"));
    EXPECT_EQ(titled("drivers_license", "", {field("Name on license", "Ana")}),
              QStringLiteral("Ana · Driver’s license"));
    EXPECT_EQ(titled("membership", "", {}), QStringLiteral("Membership"));
    EXPECT_EQ(titled("login", "Login"), QStringLiteral("Login"));
    EXPECT_EQ(titled("custom", " "), QStringLiteral("Custom item"));
    // An unknown template has no label to fall back on, so the title stays empty.
    EXPECT_EQ(titled("unlisted", " "), QString());

    NativeVaultItem item = custom("document");
    EXPECT_EQ(item.kindLabel(), QStringLiteral("Document"));
    EXPECT_EQ(item.symbol(), QStringLiteral("doc.text"));
    // Once a template is set it decides both the label and the symbol; the kind "document" no
    // longer shows.
    item.template_ = QStringLiteral("card");
    EXPECT_EQ(item.kindLabel(), QStringLiteral("Card"));
    EXPECT_EQ(item.symbol(), QStringLiteral("creditcard"));
    EXPECT_EQ(login().symbol(), QStringLiteral("key"));
    EXPECT_EQ(custom("other").kindLabel(), QStringLiteral("Custom item"));

    // Only concealed fields lose their value: the password at index 2 becomes absent, the username
    // at index 1 stays.
    NativeVaultItem opened = login(true);
    opened.clearProtectedValues();
    EXPECT_FALSE(opened.fields[2].value);
    EXPECT_EQ(opened.fields[1].value, QStringLiteral("ana"));

    // Refused in turn: no host, a scheme not in lower case, and user info before the host.
    EXPECT_FALSE(NativeVaultItem::website(QStringLiteral("https:///path")));
    EXPECT_FALSE(NativeVaultItem::website(QStringLiteral("HTTPS://bank.example")));
    EXPECT_FALSE(NativeVaultItem::website(QStringLiteral("https://u@bank.example")));
    EXPECT_EQ(NativeVaultItem::website(QStringLiteral("https://bank.example/a/b")),
              QUrl(QStringLiteral("https://bank.example/a/b")));
}

TEST(VaultItem, ValidityCountsCharactersAndChecksRoles)
{
    EXPECT_TRUE(custom().valid(now));
    // The flag takes four UTF-16 units, so the string has 119 + 4 = 123 units but still 120
    // characters. A check on size() would wrongly refuse it.
    const QString flags = QString(120, u'a').replace(0, 1, QStringLiteral("🇫🇷"));
    EXPECT_TRUE(validAfter(custom(), [&](auto& i) { i.title = flags; })) << "120 characters, the first one a flag";
    EXPECT_FALSE(validAfter(custom(), [](auto& i) { i.title = QString(121, u'a'); }));
    EXPECT_FALSE(validAfter(custom(), [](auto& i) { i.title = QStringLiteral(" \n"); }));
    EXPECT_FALSE(validAfter(custom(), [](auto& i) { i.fields.clear(); }));
    EXPECT_FALSE(validAfter(custom(), [](auto& i) {
        // The copies all share one id, which is itself invalid, so each gets a new one. Only the
        // count of 101 is left as the reason for the refusal.
        i.fields.resize(101, i.fields[0]);
        for (auto& f : i.fields)
            f.id = uuidLower(QUuid::createUuid());
    }));
    EXPECT_FALSE(validAfter(custom(), [](auto& i) { i.fields.push_back(i.fields[0]); })) << "one identifier twice";
    EXPECT_FALSE(validAfter(custom(), [](auto& i) { i.fields[0].id = QStringLiteral("f1"); }));
    EXPECT_TRUE(validAfter(custom(), [](auto& i) { i.fields[0].id = i.fields[0].id.toUpper(); }));
    EXPECT_FALSE(validAfter(custom(), [](auto& i) { i.fields[0].label = QString(81, u'a'); }));
    EXPECT_TRUE(validAfter(custom(), [](auto& i) {
        // All 80 accents follow the last e and join it into one character, so 160 units count as
        // 80, the longest label allowed.
        i.fields[0].label = QString(80, u'e') + QString(80, QChar(0x301));
    })) << "accents combine with their letter";
    EXPECT_FALSE(validAfter(custom(), [](auto& i) { i.fields[0].value = QString(4097, u'a'); }));
    EXPECT_TRUE(validAfter(custom(), [](auto& i) { i.fields[0].value = QString(4096, u'a'); }));
    EXPECT_FALSE(validAfter(custom(), [](auto& i) { i.fields[0].type = QStringLiteral("url"); }));
    EXPECT_FALSE(validAfter(custom("document"), [](auto& i) { i.fields[0].role = QStringLiteral("notes"); }));
    EXPECT_FALSE(custom("secret").valid(now));

    EXPECT_TRUE(login().valid(now));
    EXPECT_FALSE(validAfter(login(), [](auto& i) { i.fields[2].value.reset(); })) << "a new login needs its password";
    NativeVaultItem stored = login(true);
    // A stored item may omit values it never revealed, so absent concealed values are accepted
    // here, though a new login without its password is not.
    for (auto& f : stored.fields) {
        f.value.reset();
        f.concealed = true;
    }
    EXPECT_TRUE(stored.valid(now));
    EXPECT_FALSE(validAfter(login(), [](auto& i) { i.fields[2].concealed = false; }));
    // Present but empty is refused for a password as well; only the absent value of a stored item
    // is excused.
    EXPECT_FALSE(validAfter(login(), [](auto& i) { i.fields[2].value = QString(); }));
    EXPECT_FALSE(validAfter(login(), [](auto& i) { i.fields[0].value = QStringLiteral("http://bank.example"); }));
    EXPECT_FALSE(validAfter(login(), [](auto& i) { i.fields[0].value = QStringLiteral("https://ana@bank.example"); }));
    EXPECT_TRUE(validAfter(login(), [](auto& i) {
        // Five copies of one address pass, so the limit counts entries and repeats are no fault.
        i.additional_websites = std::vector<QString>(5, QStringLiteral("https://a.example"));
    }));
    EXPECT_FALSE(validAfter(login(), [](auto& i) {
        i.additional_websites = std::vector<QString>(6, QStringLiteral("https://a.example"));
    }));
    EXPECT_FALSE(validAfter(login(), [](auto& i) {
        // The prefix has 18 characters, and 18 + 1983 = 2001.
        i.additional_websites = std::vector<QString>{QStringLiteral("https://a.example/") + QString(1983, u'a')};
    })) << "2,001 characters";
    EXPECT_FALSE(validAfter(login(), [](auto& i) {
        // The field is sound in itself; it is refused for its role, which a login does not accept.
        i.fields.push_back(NativeVaultField::make(QStringLiteral("PIN"), QStringLiteral("text"), true,
                                                  QStringLiteral("1"), QStringLiteral("pin")));
    }));

    // The base card fills its fields in the order NativeVaultCard::fields() gives them. Each check
    // below breaks one thing: the role of the name field, its presence, the kind or the expiry.
    NativeVaultItem card;
    card.title = QStringLiteral("Visa");
    card.kind = QStringLiteral("custom");
    card.template_ = QStringLiteral("card");
    card.fields = NativeVaultCard::fields();
    card.fields[0].value = QStringLiteral("4242424242424242");
    card.fields[1].value = QStringLiteral("12/30");
    card.fields[2].value = QStringLiteral("123");
    card.fields[3].value = QStringLiteral("Ana");
    EXPECT_TRUE(card.valid(now));
    EXPECT_FALSE(validAfter(card, [](auto& i) { i.fields[3].role.reset(); }));
    EXPECT_FALSE(validAfter(card, [](auto& i) { i.fields.erase(i.fields.begin() + 3); })) << "no card_name";
    EXPECT_FALSE(validAfter(card, [](auto& i) { i.kind = QStringLiteral("document"); }));
    // January 2026 is over by the fixed date of 15 March 2026, so the card has expired.
    EXPECT_FALSE(validAfter(card, [](auto& i) { i.fields[1].value = QStringLiteral("01/26"); }));
}
