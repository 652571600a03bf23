/*
 * Checks the contact records: the names, initials and labels they show, the JSON they accept and
 * write, how identities match and how pages merge. Records are built by two small helpers or
 * decoded from JSON literals, then compared field by field. Phone contacts and saved contacts
 * follow different rules for blank names and missing values, so an expectation from one does not
 * carry over to the other.
 */
#include "TessaryCore/contacts/ContactIdentity.h"
#include "TessaryCore/contacts/ContactRecords.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"

#include "tests/support/Decodes.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// The identifier and the entry labels are fixed, so two records differ just by the four arguments.
// An empty string stands for a missing name or company.
PhoneContactRecord phoneContact(QString name, QString company, std::vector<QString> emails, std::vector<QString> phones)
{
    PhoneContactRecord r;
    r.identifier = QStringLiteral("id");
    r.name = std::move(name);
    r.company = std::move(company);
    for (QString& e : emails)
        r.emails.push_back({QStringLiteral("home"), std::move(e)});
    for (QString& p : phones)
        r.phones.push_back({QStringLiteral("mobile"), std::move(p)});
    return r;
}

// Sets the source and the id, which together form the key, and optionally the name. Other fields
// keep their defaults.
NativeContact contact(NativeContactSource source, const char* id, const char* name = "")
{
    NativeContact c;
    c.id = QString::fromLatin1(id);
    c.source = source;
    c.fields.name = QString::fromUtf8(name);
    return c;
}

} // namespace

TEST(PhoneContactRecord, DisplayNameInitialsAndSubtitle)
{
    // A blank name is passed over for the display name, but a name that is used keeps its outer
    // spaces. Only the first email is looked at: with "  " first and a usable one second, the
    // display name is the phone number. The subtitle does not skip blanks, so it shows "  " for
    // that same record.
    const struct {
        PhoneContactRecord record;
        const char* displayName;
        const char* initials;
        const char* subtitle;
    } cases[] = {
        {phoneContact("   ", "Acme", {}, {}), "Acme", "A", "Acme"},
        {phoneContact(" Ada Lovelace ", "", {}, {}), " Ada Lovelace ", "AL", ""},
        {phoneContact("", "", {}, {"+1 555 0100"}), "+1 555 0100", "+5", "+1 555 0100"},
        {phoneContact("", "", {"  ", "second@example.com"}, {"555"}), "555", "5", "  "},
        {phoneContact("", "", {}, {}), "Unnamed contact", "UC", ""},
        {phoneContact("", "", {"ada@example.com"}, {}), "ada@example.com", "A", "ada@example.com"},
        {phoneContact("straße ada", "", {}, {}), "straße ada", "SA", ""},
        {phoneContact("Ada\nBy\tRon Lovelace", "", {}, {}), "Ada\nBy\tRon Lovelace", "AB", ""},
        {phoneContact("\u00e9mile zola", "", {}, {}), "\u00e9mile zola", "\u00c9Z", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.record.displayName(), QString::fromUtf8(c.displayName)) << c.displayName;
        // Initials come from the first two words of the display name, fallbacks included: "+1 555
        // 0100" gives "+5" and "Unnamed contact" gives "UC". A newline separates words too, so
        // "Ada\nBy" gives "AB".
        EXPECT_EQ(c.record.initials(), QString::fromUtf8(c.initials)) << c.displayName;
        EXPECT_EQ(c.record.subtitle(), QString::fromUtf8(c.subtitle)) << c.displayName;
    }
    // One word yields one initial, yet upper-casing ß gives two letters, so the result may be
    // longer than the number of words.
    EXPECT_EQ(contactInitials(QStringLiteral("ßa")), QStringLiteral("SS"));
    // The family emoji is several code points joined into one visible character. It has to be
    // taken whole; cutting after the first code point would show a different emoji.
    EXPECT_EQ(contactInitials(QStringLiteral("👩‍👩‍👧 family")), QStringLiteral("👩‍👩‍👧F"));
}

TEST(PhoneContactRecord, WireFormOfSnapshotsStatusAndDirectory)
{
    PhoneContactRecord plain = phoneContact("Ada", "", {}, {});
    const QJsonObject encoded = json::encode(plain).toObject();
    // An unset birthday or photo is left out of the JSON, while an empty list is still written.
    // NativeContactFields does otherwise and writes null for an unset birthday.
    EXPECT_FALSE(encoded.contains(QStringLiteral("birthday")));
    EXPECT_FALSE(encoded.contains(QStringLiteral("photo")));
    EXPECT_EQ(encoded.value(QStringLiteral("relationships")), QJsonArray());
    plain.birthday = PhoneContactBirthday{3, 7, std::nullopt};
    const QJsonObject birthday = json::encode(plain).toObject().value(QStringLiteral("birthday")).toObject();
    // Without a year the key is absent and not null. QJsonObject returns its keys sorted, which is
    // why day comes before month.
    EXPECT_EQ(birthday.keys(), (QStringList{"day", "month"}));
    EXPECT_EQ(json::decode<PhoneContactRecord>(json::encode(plain)), plain);

    const char* directory =
        R"({"connected":true,"count":1,"contacts":[{"identifier":"x","name":"","given_name":"","family_name":"","nickname":"","company":"","phones":[],"emails":[],"addresses":[],"relationships":[],"photo":null}],"has_more":false})";
    EXPECT_FALSE(json::decode<PhoneContactDirectory>(QByteArray(directory)).updated_at);
    // Each row gives a key, its new JSON text or a null pointer to remove it, and whether decoding
    // must still succeed. updated_at accepts "yesterday", so decoding takes it as text without
    // checking for a date.
    test::expectKeys<PhoneContactDirectory>(directory,
                                            {{"has_more", nullptr, false}, {"updated_at", "\"yesterday\"", true}});
    // The two identifiers differ in case, and both are accepted. Below, one that is not a UUID
    // makes the whole status fail.
    const char* status =
        R"({"connected":true,"count":3,"sources":[{"installation_id":"1b4e28ba-2fa1-11d2-883f-0016d3cca427","generation":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","revision":2,"access":"full","count":3}]})";
    EXPECT_TRUE(test::decodes<PhoneContactStatus>(status));
    EXPECT_FALSE(test::decodes<PhoneContactStatus>(
        R"({"connected":true,"count":3,"sources":[{"installation_id":"nope","generation":"1B4E28BA-2FA1-11D2-883F-0016D3CCA427","revision":2,"access":"full","count":3}]})"));
}

TEST(ContactIdentity, MatchingDisplayAndSources)
{
    // Kind and value stay fixed, so the phone number is what displayName falls back to in each
    // check below.
    const auto result = [](const char* status, std::optional<NativeContactIdentityContact> contact) {
        return NativeContactIdentityResult{ContactIdentityKind::phone, QStringLiteral("+15550100"),
                                           QString::fromLatin1(status), std::move(contact)};
    };
    const NativeContactIdentityContact ada{NativeContactSource::google, QStringLiteral("g1"), QStringLiteral("Ada")};
    const NativeContactIdentityContact unnamed{NativeContactSource::quibb, QStringLiteral("q1"), QString()};
    EXPECT_EQ(result("matched", ada).matchedContact(), ada);
    EXPECT_EQ(result("matched", ada).displayName(), QStringLiteral("Ada"));
    // A match needs both the status and a contact; the status alone yields nothing.
    EXPECT_EQ(result("matched", std::nullopt).matchedContact(), std::nullopt);
    EXPECT_EQ(result("matched", std::nullopt).displayName(), QStringLiteral("+15550100"));
    // A contact without a name is still a match. Just the display text falls back to the number.
    EXPECT_EQ(result("matched", unnamed).matchedContact(), unnamed);
    EXPECT_EQ(result("matched", unnamed).displayName(), QStringLiteral("+15550100"));
    // The status is compared exactly, so other case or a leading space means no match, even with a
    // contact present.
    for (const char* other : {"Matched", "unmatched", " matched"}) {
        EXPECT_EQ(result(other, ada).matchedContact(), std::nullopt) << other;
        EXPECT_EQ(result(other, ada).displayName(), QStringLiteral("+15550100")) << other;
    }

    // Both queries hold the same text, so only the kind can tell them apart.
    const NativeContactIdentityQuery phone{ContactIdentityKind::phone, QStringLiteral("a@example.com")};
    const NativeContactIdentityQuery email{ContactIdentityKind::email, QStringLiteral("a@example.com")};
    EXPECT_NE(phone, email);
    // Three entries, two of them equal, leave two in the set. Equal queries need equal hashes for
    // this, or the set could hold the same query twice.
    EXPECT_EQ(QSet<NativeContactIdentityQuery>({phone, email, phone}).size(), 2);
    EXPECT_EQ(qHash(phone), qHash(NativeContactIdentityQuery{phone}));

    const char* page =
        R"({"identities":[{"kind":"phone","value":"1","status":"matched","contact":{"source":"iphone","id":"x","name":"N"}}]})";
    EXPECT_TRUE(test::decodes<NativeContactIdentityPage>(page));
    // An unknown contact source, or a known one in the wrong case, fails the whole page and is not
    // mapped to a default.
    for (
        const char* broken :
        {R"({"identities":[{"kind":"phone","value":"1","status":"matched","contact":{"source":"IPHONE","id":"x","name":"N"}}]})",
         R"({"identities":[{"kind":"phone","value":"1","status":"matched","contact":{"source":"outlook","id":"x","name":"N"}}]})",
         R"({"identities":[{"kind":"fax","value":"1","status":"matched"}]})",
         R"({"identities":[{"kind":"phone","value":"1"}]})"})
        EXPECT_FALSE(test::decodes<NativeContactIdentityPage>(broken)) << broken;

    // Must hold before the loop below indexes three entries. The order of allCases is checked
    // there as well.
    ASSERT_EQ(ContactSources::allCases.size(), 3u);
    // The id is the wire value and the label is display text, and they need not agree: the source
    // "iphone" is labelled "Desktop". Changing a label must leave the id alone.
    const struct {
        NativeContactSource source;
        const char* id;
        const char* label;
        QuibbSourceReference::Source reference;
    } sources[] = {{NativeContactSource::quibb, "quibb", "Quibb", QuibbSourceReference::Source::savedContacts},
                   {NativeContactSource::google, "google", "Google", QuibbSourceReference::Source::googleContacts},
                   {NativeContactSource::iphone, "iphone", "Desktop", QuibbSourceReference::Source::phoneContacts}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ContactSources::allCases[i], sources[i].source);
        EXPECT_EQ(ContactSources::id(sources[i].source), QString::fromLatin1(sources[i].id));
        EXPECT_EQ(ContactSources::label(sources[i].source), QString::fromLatin1(sources[i].label));
        EXPECT_EQ(ContactSources::referenceSource(sources[i].source), sources[i].reference);
        EXPECT_EQ(ContactSources::fromRawValue(QString::fromLatin1(sources[i].id)), sources[i].source);
    }
    // Looks up ids and not labels, and with case: "google" is known, "Google" is not.
    EXPECT_FALSE(ContactSources::fromRawValue(u"Google"));
}

TEST(ContactFields, WritesAllFifteenKeysAndDecodesStrictly)
{
    // Ten of the fifteen keys. The absent ones decode to no value, as does the null gender.
    const char* saved =
        R"({"name":"Ada","given_name":"","family_name":"","nickname":"","company":"","phones":[],"emails":[],
        "addresses":[],"notes":"","gender":null})";
    const NativeContactFields fields = json::decode<NativeContactFields>(QByteArray(saved));
    EXPECT_FALSE(fields.legal_given_name || fields.custom_fields || fields.birthday || fields.gender);
    const QJsonObject encoded = json::encode(fields).toObject();
    // Encoding fills the gaps, so ten keys read become fifteen written. An unset birthday or
    // gender is written as null, an unset legal name as an empty string, and unset custom fields
    // as an empty list.
    EXPECT_EQ(encoded.size(), 15);
    EXPECT_TRUE(encoded.value(QStringLiteral("birthday")).isNull());
    EXPECT_TRUE(encoded.value(QStringLiteral("gender")).isNull());
    EXPECT_EQ(encoded.value(QStringLiteral("legal_middle_name")), QJsonValue(QString()));
    EXPECT_EQ(encoded.value(QStringLiteral("custom_fields")), QJsonArray());
    // An absent legal name is not an empty one, so the round trip is not the same value.
    const NativeContactFields again = json::decode<NativeContactFields>(encoded);
    EXPECT_NE(again, fields);
    EXPECT_EQ(again.legal_given_name, QString());
    // Gender survives the round trip as unset, because it is written as null and null reads back
    // as no value.
    EXPECT_FALSE(again.gender);

    // Values inside nested records are checked too: a birthday needs its day, and a custom field
    // needs a value, although that may be empty. The address without a country is refused, even
    // though a newly made address starts with US.
    test::expectKeys<NativeContactFields>(
        saved,
        {{"notes", nullptr, false},
         {"phones", "null", false},
         {"birthday", R"({"month":3,"day":7})", true},
         {"birthday", R"({"month":3})", false},
         {"custom_fields", R"([{"id":"a","label":"L","type":"text"}])", false},
         {"custom_fields", R"([{"id":"a","label":"L","type":"text","value":""}])", true},
         {"addresses",
          R"([{"label":"","line1":"","line2":"","city":"","state":"","postal_code":"","is_default":false}])", false}});

    QJsonObject body{{QStringLiteral("version"), 4}};
    // Adds to the object it is given and keeps what is there: one version key and fifteen fields
    // make 16.
    fields.encodeInto(body);
    EXPECT_EQ(body.size(), 16);

    NativeContactFields edited = fields;
    // Equal values must hash alike. After the edit only inequality is checked, since different
    // values may share a hash.
    EXPECT_EQ(qHash(edited), qHash(fields));
    edited.notes = QStringLiteral("changed");
    EXPECT_NE(edited, fields);
}

TEST(ContactRecords, AddressBirthdayCustomFieldNameAndKey)
{
    NativeContactAddress address;
    EXPECT_EQ(address.country, QStringLiteral("US"));
    EXPECT_FALSE(address.is_default);
    // Empty parts are skipped, so a new address shows just its default country, without stray
    // commas.
    EXPECT_EQ(address.formatted(), QStringLiteral("US"));
    NativeContactAddress cityOnly;
    cityOnly.city = QStringLiteral("Springfield");
    cityOnly.postal_code = QStringLiteral("12345");
    // Clearing the default country is needed here, or the text would end in ", US".
    cityOnly.country.clear();
    EXPECT_EQ(cityOnly.formatted(), QStringLiteral("Springfield, 12345"));
    NativeContactAddress spaced;
    // A single space counts as content, because parts are tested for being empty and are not
    // trimmed.
    spaced.line1 = QStringLiteral(" ");
    EXPECT_EQ(spaced.formatted(), QStringLiteral(" , US"));

    EXPECT_EQ((NativeContactBirthday{3, 7, std::nullopt}).label(), QStringLiteral("3/7"));
    EXPECT_EQ((NativeContactBirthday{3, 7, 1990}).label(), QStringLiteral("3/7/1990"));

    // Default construction makes a new id each time, a lower-case UUID of 36 characters and so
    // without braces. Two fields added in a row can therefore be told apart before they are saved.
    const NativeContactCustomField first, second;
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.id, first.id.toLower());
    EXPECT_EQ(first.id.size(), 36);
    EXPECT_EQ(first.type, QStringLiteral("text"));

    NativeContact spaces = contact(NativeContactSource::quibb, "1");
    spaces.fields.company = QStringLiteral("  ");
    // A company of spaces is shown as it is. PhoneContactRecord, in contrast, passes over a name
    // of spaces.
    EXPECT_EQ(spaces.name(), QStringLiteral("  "));
    NativeContact empty = contact(NativeContactSource::quibb, "1");
    EXPECT_EQ(empty.name(), QStringLiteral("Unnamed contact"));
    // For the owner's own entry the placeholder for a missing name is "Me".
    empty.isOwner = true;
    EXPECT_EQ(empty.name(), QStringLiteral("Me"));
    EXPECT_EQ(contact(NativeContactSource::iphone, "A1").key(), QStringLiteral("iphone:A1"));
}

TEST(ContactPage, AppendingKeepsLoadedCopiesAndFirstOccurrences)
{
    const std::vector<NativeContact> loaded{contact(NativeContactSource::quibb, "1", "Old"),
                                            contact(NativeContactSource::quibb, "2")};
    // Covers a contact already loaded, the same id under another source, and an id that occurs
    // twice within the page.
    const std::vector<NativeContact> page{
        contact(NativeContactSource::quibb, "1", "New"), contact(NativeContactSource::google, "1", "Google one"),
        contact(NativeContactSource::quibb, "3", "First"), contact(NativeContactSource::quibb, "3", "Second")};
    const auto merged = NativeContactPage::appending(loaded, page);
    // Two loaded contacts plus google:1 and the first quibb:3 make four. The new copy of quibb:1
    // is dropped, so a loaded row keeps the name "Old", and "Second" loses to "First".
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0].fields.name, QStringLiteral("Old"));
    EXPECT_EQ(merged[2].key(), QStringLiteral("google:1"));
    EXPECT_EQ(merged[3].fields.name, QStringLiteral("First"));
    const std::vector<NativeContact> fresh{contact(NativeContactSource::quibb, "9"),
                                           contact(NativeContactSource::quibb, "8")};
    const auto all = NativeContactPage::appending(loaded, fresh);
    ASSERT_EQ(all.size(), 4u);
    // New contacts keep the order of the page and are not sorted: 9 stays ahead of 8.
    EXPECT_EQ(all[2].id, QStringLiteral("9"));
    EXPECT_EQ(all[3].id, QStringLiteral("8"));
    EXPECT_TRUE(NativeContactPage{}.connected);
}
