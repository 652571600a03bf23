/*
 * Decodes literal JSON answers and checks the NativeContact values and pages built from them.
 * Saved and Google answers are decoded into their own wire types, whose contact() builds the
 * common form; a phone record goes through phoneNativeContact instead. Payloads are cut down on
 * purpose, so the checks also fix which keys are required, which absent ones stay absent and which
 * get a default. The last test moves from single contacts to ContactsAPI::googlePage, where the
 * query decides which list of the answer is read.
 */
#include "Tessary/api/ContactsAPI.h"
#include "TessaryCore/contacts/ContactWire.h"
#include "TessaryCore/json/JsonCodec.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// T appears only in the return type, so each caller has to name it. A payload that does not fit T
// leaves here as json::DecodeError, which the EXPECT_THROW checks rely on.
template <typename T>
T decoded(const char* text)
{
    return json::decode<T>(QByteArray(text));
}

// A fragment without braces: callers put an opening brace and the identity keys, ending in a
// comma, before it and the closing brace after it.
const char* savedFields = R"("name":"Juniper Vale","given_name":"Juniper","family_name":"Vale","nickname":"",)"
                          R"("company":"","phones":[],"emails":[],"addresses":[],"notes":"")";

TEST(ContactWire, SavedContactReadsItsIdentityBesideItsFields)
{
    // The joined byte array is a temporary that lives until the end of this full expression, long
    // enough for decoded() to copy the text. Keeping its constData() pointer in a variable would
    // leave it dangling.
    const auto saved =
        decoded<SavedNativeContact>((QByteArray(R"({"id":"a/b","version":7,)") + savedFields + "}").constData());
    const NativeContact contact = saved.contact();
    EXPECT_EQ(contact.id, QStringLiteral("a/b"));
    // The JSON names no source; it follows from the type that was decoded.
    EXPECT_EQ(contact.source, NativeContactSource::quibb);
    EXPECT_EQ(contact.version, 7);
    EXPECT_FALSE(contact.isOwner); // no "is_owner"
    EXPECT_EQ(contact.fields.name, QStringLiteral("Juniper Vale"));
    EXPECT_FALSE(contact.fields.custom_fields); // absent stays absent
    EXPECT_FALSE(contact.photo);

    EXPECT_TRUE(decoded<SavedNativeContact>(
                    (QByteArray(R"({"id":"x","version":1,"is_owner":true,)") + savedFields + "}").constData())
                    .isOwner);
    EXPECT_THROW(decoded<SavedNativeContact>((QByteArray(R"({"id":"x",)") + savedFields + "}").constData()),
                 json::DecodeError); // no version
    // Only the name is given out of the shared fields, so this fails over the others although id
    // and version are present.
    EXPECT_THROW(decoded<SavedNativeContact>(R"({"id":"x","version":1,"name":"n"})"), json::DecodeError);

    // Encoded flat and read back whole (absent legal names travel as "", so the copy states them).
    SavedNativeContact round = saved;
    round.isOwner = true;
    round.fields.legal_given_name = round.fields.legal_middle_name = round.fields.legal_family_name = QString();
    round.fields.custom_fields = std::vector<NativeContactCustomField>{
        {QStringLiteral("f1"), QStringLiteral("Met"), QStringLiteral("date"), QStringLiteral("2020-01-02")}};
    // Compares whole values, so a field lost in either direction fails here. The null QStrings set
    // above still match a decoded "", since QString treats null and empty as equal.
    EXPECT_EQ(json::decode<SavedNativeContact>(json::encode(round)), round);
}

TEST(ContactWire, GooglePersonFoldsRepeatedFieldsIntoOne)
{
    // Nearly every list mixes usable entries with empty or partial ones, because the lists follow
    // different rules for what is dropped.
    const auto person = decoded<GoogleNativeContact>(R"({
        "resourceName":"people/c1",
        "names":[{"displayName":"Only Display"},{"displayName":"Second","givenName":"S","familyName":"T"}],
        "organizations":[{"name":"Acme","title":"Engineer"},{"name":"Beta"},{"title":"Chief"},{}],
        "phoneNumbers":[{"value":""},{"value":"+1 415"},{"value":"2","type":"mobile","formattedType":"Mobile"}],
        "emailAddresses":[{"value":"a@b.c","type":"home"}],
        "addresses":[{"value":"raw only"},{"formattedValue":"1 Main St","type":"work"}],
        "birthdays":[{"date":{"month":13,"day":1}},{"text":"spring"},{"date":{"month":2,"day":30,"year":0}}],
        "biographies":[{"value":"one"},{"value":""},{"value":"three"},{}],
        "urls":[{"value":"https://x.example","formattedType":"Blog"},{"type":"home"}]
    })");
    const NativeContact contact = person.contact();
    EXPECT_EQ(contact.id, QStringLiteral("people/c1"));
    EXPECT_EQ(contact.source, NativeContactSource::google);
    EXPECT_EQ(contact.fields.name, QStringLiteral("Only Display"));
    // The first name entry is taken whole: its missing givenName is not filled with "S" from the
    // second.
    EXPECT_TRUE(contact.fields.given_name.isEmpty());
    // An organization without name or title still takes its place in the join, so four entries
    // give three separators and the text ends in one.
    EXPECT_EQ(contact.fields.company, QStringLiteral("Engineer, Acme \u00B7 Beta \u00B7 Chief \u00B7 "));
    // Of three numbers the one with an empty value is dropped. The size is asserted, not just
    // expected, so that a shorter list ends the test before it is indexed.
    ASSERT_EQ(contact.fields.phones.size(), 2u);
    EXPECT_EQ(contact.fields.phones[0], (NativeContactValue{QString(), QStringLiteral("+1 415"), std::nullopt}));
    // formattedType wins over type; the email below has only a type and falls back to it.
    EXPECT_EQ(contact.fields.phones[1].label, QStringLiteral("Mobile"));
    ASSERT_EQ(contact.fields.emails.size(), 1u);
    EXPECT_EQ(contact.fields.emails[0].label, QStringLiteral("home"));
    // An address counts only through formattedValue, so the "raw only" entry disappears.
    ASSERT_EQ(contact.fields.addresses.size(), 1u);
    EXPECT_EQ(contact.fields.addresses[0].line1, QStringLiteral("1 Main St"));
    EXPECT_EQ(contact.fields.addresses[0].country, QStringLiteral("US"));
    // Month 13 is passed over and the search goes on to the third entry. February 30 is kept, so
    // the day is not checked against its month, and year 0 becomes no year.
    EXPECT_EQ(contact.fields.birthday, (NativeContactBirthday{2, 30, std::nullopt}));
    EXPECT_EQ(contact.birthdayText, QStringLiteral("spring"));
    // Present values are joined by a blank line, even an empty one: "one", "" and "three" give
    // four line breaks between the words. The entry with no value at all adds nothing.
    EXPECT_EQ(contact.fields.notes, QStringLiteral("one\n\n\n\nthree"));
    ASSERT_EQ(contact.urls.size(), 1u);
    EXPECT_EQ(contact.urls[0].label, QStringLiteral("Blog"));
    EXPECT_FALSE(contact.version);
    EXPECT_FALSE(contact.fields.custom_fields);

    // resourceName alone is enough to decode a person, and the line with only "names" shows that
    // it cannot be left out.
    const NativeContact bare = decoded<GoogleNativeContact>(R"({"resourceName":"people/c2"})").contact();
    EXPECT_TRUE(bare.fields.company.isEmpty());
    EXPECT_FALSE(bare.fields.birthday);
    EXPECT_FALSE(bare.birthdayText);
    EXPECT_THROW(decoded<GoogleNativeContact>(R"({"names":[]})"), json::DecodeError);
}

TEST(ContactWire, DirectoryEntryKeepsPhotoAndRelationsAndFlattensAddresses)
{
    const auto record = decoded<PhoneContactRecord>(R"({"identifier":"AB:1","name":"Rowan","given_name":"",
        "family_name":"","nickname":"Ro","company":"","phones":[{"label":"home","value":"1"}],"emails":[],
        "addresses":[{"label":"home","value":"5 Rue Claire, Paris, France"}],
        "relationships":[{"label":"sister","value":"Ivy"}],"birthday":{"month":3,"day":14},"photo":"AAAA"})");
    const NativeContact contact = phoneNativeContact(record);
    // The key is the source and the identifier joined by a colon; a colon inside the identifier is
    // kept as it is.
    EXPECT_EQ(contact.key(), QStringLiteral("iphone:AB:1"));
    ASSERT_EQ(contact.fields.addresses.size(), 1u);
    // The one-line address is not taken apart: all of it lands in line1, and the country is "US"
    // whatever the text says.
    EXPECT_EQ(contact.fields.addresses[0].line1, QStringLiteral("5 Rue Claire, Paris, France"));
    EXPECT_EQ(contact.fields.addresses[0].country, QStringLiteral("US"));
    EXPECT_EQ(contact.relationships.size(), 1u);
    EXPECT_EQ(contact.fields.birthday, (NativeContactBirthday{3, 14, std::nullopt}));
    EXPECT_EQ(contact.photo, QStringLiteral("AAAA"));
    EXPECT_TRUE(contact.fields.notes.isEmpty());
    EXPECT_FALSE(contact.fields.legal_given_name);
}

TEST(ContactWire, GoogleAnswersMakePages)
{
    // more and next are separate because a page can carry a token and still not offer more.
    struct Case {
        const char* answer;
        const char* query;
        std::vector<QString> ids;
        bool more;
        QString next;
    };
    // The first answer holds both lists, and the empty query picks "connections". With the query
    // "b" the people come from "results", and more is false although the token "t2" is still
    // handed on. An empty or absent token ends the paging, and an empty object decodes to an empty
    // page.
    const std::vector<Case> cases{
        {R"({"connections":[{"resourceName":"people/a"}],"results":[{"person":{"resourceName":"people/b"}}],
             "nextPageToken":"t2"})",
         "",
         {QStringLiteral("people/a")},
         true,
         QStringLiteral("t2")},
        {R"({"results":[{"person":{"resourceName":"people/b"}}],"nextPageToken":"t2"})",
         "b",
         {QStringLiteral("people/b")},
         false,
         QStringLiteral("t2")},
        {R"({"connections":[],"nextPageToken":""})", "", {}, false, QString()},
        {R"({})", "", {}, false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto page =
            ContactsAPI::googlePage(decoded<ContactsAPI::GooglePage>(c.answer), QString::fromUtf8(c.query));
        std::vector<QString> ids;
        for (const auto& contact : page.contacts)
            ids.push_back(contact.id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_TRUE(page.connected);
        EXPECT_EQ(page.more, c.more);
        EXPECT_EQ(page.next, c.next);
    }
}

} // namespace
