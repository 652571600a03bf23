/*
 * Checks the JSON codec from both sides: text or Qt JSON values become C++ records, records become
 * text again, and bad input must fail with the right path and reason. The records at the top
 * declare their keys through `jsonFields()`, and the `Codec` and `EnumStrings` specializations
 * between the two unnamed namespaces supply what those declarations leave open. The failure cases
 * change one key of a valid object at a time. The list tests decode each text twice, straight from
 * the bytes and through `json::parse`, and demand the same outcome, so the fast way can never
 * differ in result or message in the cases listed.
 */
#include "TessaryCore/json/JsonCodec.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <QJsonDocument>

#include <functional>

using namespace tessary;

namespace {

enum class Colour { red, deepBlue };
enum class Shade { light, dark };

struct Inner {
    qint64 n = 0;
    static constexpr auto jsonFields() { return std::tuple{json::field("n", &Inner::n)}; }
};

struct Sample {
    QString text;
    qint64 count = 0;
    bool flag = false;
    double ratio = 0;
    QUuid id;
    std::optional<QString> note;
    std::optional<QDateTime> at;
    std::vector<Inner> items;
    std::optional<Inner> child;
    std::optional<Colour> colour;
    // Starts as true so that a missing key can be told apart from a decoder that resets the member
    // to false.
    bool defaultsTrue = true;

    static constexpr auto jsonFields()
    {
        using S = Sample;
        // Keys tied to `std::optional` members may be missing or null. The `fieldOr` key may be
        // missing too, but a value of the wrong type still fails: "yes" for `defaults_true` is an
        // error, not a reason to keep the initial value.
        return std::tuple{json::field("text", &S::text),
                          json::field("count", &S::count),
                          json::field("flag", &S::flag),
                          json::field("ratio", &S::ratio),
                          json::field("id", &S::id),
                          json::field("note", &S::note),
                          json::field("at", &S::at),
                          json::field("items", &S::items),
                          json::field("child", &S::child),
                          json::field("colour", &S::colour),
                          json::fieldOr("defaults_true", &S::defaultsTrue)};
    }
};

// A page held one level down, as {"page": {"items": [...]}}.
struct Wrapped {
    Sample page;
    qint64 total = 0;
    static constexpr auto jsonFields()
    {
        return std::tuple{json::field("page", &Wrapped::page), json::field("total", &Wrapped::total)};
    }
};

// Declared by its members' names, and the same record with each key written out.
struct Named {
    QString text;
    qint64 count = 0;
    std::optional<QString> note;
    std::vector<Inner> items;
    std::optional<Inner> child;
    // The initial value is no fallback. The key is required, so a text without "shade" fails
    // instead of giving `light`.
    Shade shade = Shade::light;
    // Each key is the member's own name, so renaming a member here changes the JSON. `Spelled`
    // must keep the same members and keys, because the test compares the two records text for
    // text.
    TESSARY_JSON_FIELDS(Named, text, count, note, items, child, shade)
};

struct Spelled {
    QString text;
    qint64 count = 0;
    std::optional<QString> note;
    std::vector<Inner> items;
    std::optional<Inner> child;
    Shade shade = Shade::light;
    static constexpr auto jsonFields()
    {
        using S = Spelled;
        return std::tuple{json::field("text", &S::text),   json::field("count", &S::count),
                          json::field("note", &S::note),   json::field("items", &S::items),
                          json::field("child", &S::child), json::field("shade", &S::shade)};
    }
};

// Declares its fields but decodes by its own rule: the list comes from another key.
struct OwnRule {
    std::vector<Inner> items;
    // Names "items" on purpose while the codec below reads "others". A decoder that went by this
    // list instead of the specialization would return the wrong elements.
    static constexpr auto jsonFields() { return std::tuple{json::field("items", &OwnRule::items)}; }
};

} // namespace

// Stands outside the unnamed namespace because a specialization has to be declared in a namespace
// enclosing its template, and before the first use that would instantiate the general codec for
// this type.
template <>
struct tessary::json::Codec<OwnRule> {
    static OwnRule decode(const QJsonValue& v, const Path& p)
    {
        // A value that is no object gives an empty object here, so the list codec then receives an
        // undefined value. The path is handed on without "others", so a failure is reported from
        // the record's own place.
        return OwnRule{Codec<std::vector<Inner>>::decode(v.toObject().value(QLatin1StringView("others")), p)};
    }
    static QJsonValue encode(const OwnRule&) { return {}; }
};

template <>
struct tessary::json::EnumStrings<Shade> {
    // The texts are the enumerator names exactly, case included: "dark" decodes, "Dark" is an
    // unknown value.
    TESSARY_ENUM_STRINGS(Shade, light, dark)
};

template <>
struct tessary::json::EnumStrings<Colour> {
    // Written by hand because the text "deep_blue" differs from the enumerator's name. `std::pair`
    // deduces `const char*` for both literals, which gives the entries one type despite their
    // different lengths.
    static constexpr std::array values{std::pair{Colour::red, "red"}, std::pair{Colour::deepBlue, "deep_blue"}};
};

namespace {

// A valid object with one key replaced (or removed when the replacement is undefined).
QByteArray sampleWith(const char* key, const QJsonValue& value)
{
    // Leaves out the optional keys and `defaults_true`, so the object is valid as it stands and a
    // failure comes from the one key a case changes.
    QJsonObject o{{"text", "hi"},
                  {"count", 3},
                  {"flag", true},
                  {"ratio", 0.5},
                  {"id", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
                  {"items", QJsonArray{QJsonObject{{"n", 1}}}}};
    // A null key returns the object unchanged, and the value is then ignored.
    if (key) {
        // Undefined and null are kept apart: undefined takes the key out, null stays in the text
        // as `null`. The cases "required missing" and "required null" rest on this difference.
        if (value.isUndefined())
            o.remove(QLatin1StringView(key));
        else
            o.insert(QLatin1StringView(key), value);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

struct FailCase {
    const char* name;
    const char* key;
    QJsonValue value;
    // Where the failure must be reported: keys joined by dots, list places in brackets from zero,
    // as in "items[1].n".
    const char* path;
};

class CodecFailures : public ::testing::TestWithParam<FailCase> { };

TEST_P(CodecFailures, FailWithThePathOfTheKey)
{
    const FailCase& c = GetParam();
    try {
        // The result is dropped, since only the exception matters. Should decoding succeed,
        // `FAIL()` ends the test with the case's name.
        json::decode<Sample>(sampleWith(c.key, c.value));
        FAIL() << "decoded although " << c.name;
    } catch (const json::DecodeError& e) {
        EXPECT_EQ(e.path(), QString::fromLatin1(c.path)) << qPrintable(e.describe());
    }
}

// Values sit just past a rule where they can: 1e19 is a whole number but above the 64-bit limit of
// about 9.22e18, and 5.5 is a number but not whole. In "nested record" the first element is valid,
// so the path must carry index 1 and not merely the list's key.
INSTANTIATE_TEST_SUITE_P(
    Strict, CodecFailures,
    ::testing::Values(
        FailCase{"required missing", "text", QJsonValue(QJsonValue::Undefined), "text"},
        FailCase{"required null", "text", QJsonValue(), "text"}, FailCase{"number for text", "text", 5, "text"},
        FailCase{"text for integer", "count", "3", "count"}, FailCase{"fraction for integer", "count", 5.5, "count"},
        FailCase{"integer beyond 64 bits", "count", 1e19, "count"}, FailCase{"number for boolean", "flag", 1, "flag"},
        FailCase{"text for boolean", "flag", "true", "flag"}, FailCase{"text for double", "ratio", "0.5", "ratio"},
        FailCase{"braced uuid", "id", "{0F8FAD5B-D9CB-469F-A165-70867728950E}", "id"},
        FailCase{"short uuid", "id", "0F8FAD5B-D9CB-469F-A165", "id"},
        FailCase{"optional of wrong type", "note", 7, "note"},
        FailCase{"date without zone", "at", "2026-12-16T10:00:00", "at"},
        FailCase{"date only", "at", "2026-12-16", "at"},
        FailCase{"nested record", "items", QJsonArray{QJsonObject{{"n", 1}}, QJsonObject{{"n", "x"}}}, "items[1].n"},
        FailCase{"array for object", "child", QJsonArray{}, "child"},
        FailCase{"nested required missing", "child", QJsonObject{}, "child.n"},
        FailCase{"unknown enum text", "colour", "green", "colour"},
        FailCase{"defaulted of wrong type", "defaults_true", "yes", "defaults_true"}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and wants them
        // unique. "required missing" becomes "required_missing", so two case names that differ
        // only in punctuation would clash.
        std::string s = info.param.name;
        for (char& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return s;
    });

TEST(Codec, ADateTextInAnotherFormSaysWhatWasExpectedAndANumberFailsOnItsType)
{
    // Returns the failure's reason, or a marker when nothing was thrown, so an unexpected success
    // shows up as a plain mismatch.
    const auto reason = [](const QJsonValue& value) {
        try {
            json::decode<Sample>(sampleWith("at", value));
        } catch (const json::DecodeError& e) {
            return e.reason();
        }
        return QStringLiteral("<decoded>");
    };
    for (const char* text : {"2026-12-16T10:00:00", "2026-12-16", "2026-12-16 10:00:00Z", ""})
        EXPECT_EQ(reason(QString::fromLatin1(text)), "Expected an ISO-8601 date string.") << text;
    // A number never reaches the date parser; it fails on its type, with a message that names both
    // types.
    EXPECT_EQ(reason(5), "expected date-time string, got number");
}

TEST(Codec, DecodesAValidRecordAndIgnoresUnknownKeys)
{
    QJsonObject o = QJsonDocument::fromJson(sampleWith(nullptr, {})).object();
    o.insert("unknown", QJsonObject{{"x", 1}});
    // An explicit null for an optional key must give an empty optional, the same as leaving the
    // key out.
    o.insert("note", QJsonValue());
    o.insert("at", "2026-12-16T10:00:00.250+01:00");
    o.insert("colour", "deep_blue");
    o.insert("count", 5.0); // a whole value written with a fraction is still an integer
    // Passes a `QJsonValue`, so this goes through the tree and not through the decoding from text.
    const Sample s = json::decode<Sample>(QJsonValue(o));
    EXPECT_EQ(s.text, "hi");
    EXPECT_EQ(s.count, 5);
    EXPECT_TRUE(s.flag);
    EXPECT_FALSE(s.note.has_value());
    ASSERT_TRUE(s.at.has_value());
    // 10:00:00.250 at +01:00 is 09:00:00.250 in UTC, so both the offset and the milliseconds have
    // to survive.
    EXPECT_EQ(s.at->toUTC(), QDateTime(QDate(2026, 12, 16), QTime(9, 0, 0, 250), QTimeZone::utc()));
    EXPECT_EQ(s.colour, Colour::deepBlue);
    EXPECT_TRUE(s.defaultsTrue) << "a missing defaulted key keeps the initial value";
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_EQ(s.items[0].n, 1);
}

TEST(Codec, IntegersKeepAll64Bits)
{
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. A detour through
    // double would give 9007199254740992.
    const auto s = json::decode<Sample>(sampleWith("count", QJsonValue(qint64(9007199254740993))));
    EXPECT_EQ(s.count, 9007199254740993);
    const auto min = json::decode<Sample>(sampleWith("count", QJsonValue(std::numeric_limits<qint64>::min())));
    EXPECT_EQ(min.count, std::numeric_limits<qint64>::min());
}

TEST(Codec, EncodingLeavesAbsentOptionalsOutAndRoundTrips)
{
    Sample s;
    s.text = "";
    // Read in lower case and expected back in upper case without braces, the form that decoding
    // accepts.
    s.id = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    s.colour = Colour::red;
    const QByteArray bytes = json::encodeBytes(s);
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    EXPECT_FALSE(o.contains("note"));
    EXPECT_FALSE(o.contains("at"));
    EXPECT_FALSE(o.contains("child"));
    // Searches the raw bytes, which works because no text in this record contains the word itself.
    EXPECT_FALSE(bytes.contains("null"));
    EXPECT_EQ(o.value("text"), QJsonValue(""));
    EXPECT_EQ(o.value("id"), QJsonValue("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(o.value("colour"), QJsonValue("red"));
    // An empty list is written as `[]`, unlike an empty optional. The key is required, so leaving
    // it out would make the text undecodable.
    EXPECT_EQ(o.value("items"), QJsonValue(QJsonArray{}));

    // Set only now, after the check that an absent date is left out. The 60 ms show whether the
    // written date keeps milliseconds.
    s.at = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 60), QTimeZone::utc());
    const Sample back = json::decode<Sample>(json::encodeBytes(s));
    EXPECT_EQ(back.at, s.at);
    EXPECT_EQ(back.id, s.id);
}

// What decoding a text gives: the record encoded again, or the failure as said.
template <typename Decode>
QString outcome(const Decode& decode)
{
    try {
        // Encoding the record turns the comparison of two records of different types into a
        // comparison of texts. `QJsonObject` keeps its keys sorted, so the order of keys in the
        // input has no influence.
        return QString::fromUtf8(json::encodeBytes(decode()));
    } catch (const json::DecodeError& e) {
        return QStringLiteral("fails: ") + e.describe();
    }
}

TEST(Codec, ARecordDeclaredByItsMemberNamesHasTheKeysAndRulesWrittenOut)
{
    const QByteArray valid = R"({"text":"hi","count":3,"note":"n","items":[{"n":1}],"child":{"n":2},"shade":"dark"})";
    // Parses the valid text afresh on each call, so one case's removals don't reach the next.
    const auto without = [&](std::initializer_list<const char*> keys) {
        QJsonObject o = QJsonDocument::fromJson(valid).object();
        for (const char* key : keys)
            o.remove(QLatin1StringView(key));
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    };
    struct Case {
        const char* name;
        QByteArray text;
        const char* outcome;
    };
    // The expected texts list their keys alphabetically, from "child" to "text", because that is
    // the order Qt writes. `replace` edits in place, hence the copy of `valid` in each case that
    // uses it.
    const Case cases[] = {
        {"every key", valid, R"({"child":{"n":2},"count":3,"items":[{"n":1}],"note":"n","shade":"dark","text":"hi"})"},
        {"no optionals", without({"note", "child"}), R"({"count":3,"items":[{"n":1}],"shade":"dark","text":"hi"})"},
        {"null optional", QByteArray(valid).replace(R"("note":"n")", R"("note":null)"),
         R"({"child":{"n":2},"count":3,"items":[{"n":1}],"shade":"dark","text":"hi"})"},
        {"required text missing", without({"text"}), "fails: text: missing required key"},
        {"required count null", QByteArray(valid).replace(R"("count":3)", R"("count":null)"),
         "fails: count: null for required key"},
        {"required list missing", without({"items"}), "fails: items: missing required key"},
        {"optional of the wrong type", QByteArray(valid).replace(R"("note":"n")", R"("note":7)"),
         "fails: note: expected string, got number"},
        {"the other shade", QByteArray(valid).replace(R"("dark")", R"("light")"),
         R"({"child":{"n":2},"count":3,"items":[{"n":1}],"note":"n","shade":"light","text":"hi"})"},
        {"a shade of another name", QByteArray(valid).replace(R"("dark")", R"("Dark")"),
         R"(fails: shade: unknown value "Dark")"},
        {"required shade missing", without({"shade"}), "fails: shade: missing required key"},
        {"nested key missing", QByteArray(valid).replace(R"({"n":2})", "{}"), "fails: child.n: missing required key"},
    };
    for (const Case& c : cases) {
        const QString named = outcome([&] { return json::decode<Named>(c.text); });
        // The fixed text guards against a mistake that both records share; comparing them only
        // with each other would miss it.
        EXPECT_EQ(named, QString::fromUtf8(c.outcome)) << c.name;
        EXPECT_EQ(named, outcome([&] { return json::decode<Spelled>(c.text); })) << c.name;
    }
}

// A text holding a list of records is decoded one element at a time; whatever the text, the
// outcome is the one of parsing it whole and decoding the tree.
TEST(Codec, AListDecodedElementByElementGivesWhatTheWholeTreeGives)
{
    // Splices `items` in unchecked, so a case can smuggle in further keys after the list, and puts
    // `tail` behind the closing brace. `[{"n":1}],"items":[{"n":2}]` thus yields an object with
    // the key twice.
    const auto page = [](const char* items, const char* tail = "") {
        return QByteArray(R"({"text":"hi","count":3,"flag":true,"ratio":0.5,)"
                          R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E","items":)")
               + items + "}" + tail;
    };
    struct Case {
        const char* name;
        QByteArray text;
        // False means that `decodeStreamed` gives no record, not that decoding must fail. The
        // outcome is then still the one of the whole tree.
        bool streamed; // taken the fast way (else the plain way decides)
    };
    // The string cases try the search for an element's end: in "a\\" the backslashes pair up and
    // the quote closes the string, while in "\\\"]}" the third backslash escapes the quote and the
    // brackets remain text. In "malformed after a failing element" the wrong type comes first in
    // the text, yet parsing the whole fails before any element is decoded, so the element's own
    // error must not be reported.
    const Case cases[] = {
        {"two elements", page(R"([{"n":1},{"n":2}])"), true},
        {"spaces everywhere",
         " \n{ \"items\" :\t[ {\"n\" : 1} ,\r\n {\"n\":2} ] , \"text\" : \"hi\", \"count\":3,"
         "\"flag\":true,\"ratio\":0.5,\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\" }\n",
         true},
        {"no elements", page("[ ]"), true},
        {"brackets and quotes in strings", page(R"([{"n":1,"s":"]}\"[{"},{"n":2,"t":["}"]}])"), true},
        {"backslashes before quotes", page(R"([{"n":1,"s":"a\\","t":"\\\"]}"},{"n":2,"u":"\\\\"}])"), true},
        {"text beyond ASCII", page(R"([{"n":1,"s":"caf\u00e9 ☕"}])"), true},
        {"an element of the wrong type", page(R"([{"n":1},{"n":"x"}])"), false},
        {"a null element", page("[null]"), false},
        {"a malformed element", page(R"([{"n":1,}])"), false},
        {"a trailing comma", page(R"([{"n":1},])"), false},
        {"no comma between elements", page(R"([{"n":1} {"n":2}])"), false},
        {"an object for the list", page(R"({"n":1})"), false},
        {"garbage after the text", page(R"([{"n":1}])", " x"), false},
        {"malformed after a failing element", page(R"([{"n":"x"}],"ratio":tru)"), false},
        {"the list twice", page(R"([{"n":1}],"items":[{"n":2}])"), false},
        {"an escaped key", page(R"([{"n":1}],"it\u0065ms":[{"n":2}])"), false},
        {"a required field missing", R"({"count":3,"flag":true,"ratio":0.5,"items":[{"n":1}]})", false},
        {"unterminated", page(R"([{"n":1})").chopped(1), false},
    };
    for (const Case& c : cases) {
        // Parsing happens inside the callable, so a malformed text also becomes an outcome to
        // compare instead of ending the test.
        const QString plain = outcome([&] { return json::decode<Sample>(json::parse(c.text)); });
        EXPECT_EQ(outcome([&] { return json::decode<Sample>(c.text); }), plain) << c.name;
        // Called outside `outcome`, so for a bad text it has to return an empty optional; an
        // exception would fail the test.
        EXPECT_EQ(json::detail::decodeStreamed<Sample>(c.text).has_value(), c.streamed) << c.name;
    }
}

// The same for a list inside a record field, at the record's place in the text.
TEST(Codec, AListInsideARecordFieldGivesWhatTheWholeTreeGives)
{
    const QByteArray valid = R"({"text":"hi","count":3,"flag":true,"ratio":0.5,)"
                             R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E","items":[{"n":1},{"n":2}]})";
    // Unlike in the test above, `tail` lands inside the outer object. That is how "the page twice"
    // adds a second "page" key.
    const auto wrapped = [](const QByteArray& page, const char* tail = "") {
        return QByteArray(R"({"total":2,"page":)") + page + tail + "}";
    };
    struct Case {
        const char* name;
        QByteArray text;
        bool streamed;
    };
    // The second case puts "page" before "total", so the record's place among the keys must not
    // matter. The last one streams nothing because "total" is required, although the page itself
    // is valid.
    const Case cases[] = {
        {"a page inside", wrapped(valid), true},
        {"the page after the other keys, in spaces", " { \"page\" : " + valid + " , \"total\" : 2 } ", true},
        {"an inner element of the wrong type", wrapped(QByteArray(valid).replace(R"({"n":2})", R"({"n":"2"})")), false},
        {"an inner key repeated", wrapped(QByteArray(valid).replace(R"("count":3)", R"("count":3,"count":4)")), false},
        {"an inner required field missing", wrapped(QByteArray(valid).replace(R"("text":"hi",)", "")), false},
        {"the page null", wrapped("null"), false},
        {"the page a list", wrapped("[" + valid + "]"), false},
        {"the page twice", wrapped(valid, R"(,"page":{})"), false},
        {"a key of the outside missing", QByteArray(R"({"page":)") + valid + "}", false},
    };
    for (const Case& c : cases) {
        const QString plain = outcome([&] { return json::decode<Wrapped>(json::parse(c.text)); });
        EXPECT_EQ(outcome([&] { return json::decode<Wrapped>(c.text); }), plain) << c.name;
        EXPECT_EQ(json::detail::decodeStreamed<Wrapped>(c.text).has_value(), c.streamed) << c.name;
    }
}

TEST(Codec, ARecordWithItsOwnCodecIsDecodedByItFromText)
{
    const OwnRule decoded = json::decode<OwnRule>(QByteArray(R"({"items":[{"n":1}],"others":[{"n":5},{"n":6}]})"));
    // Two elements can come only from "others"; "items" holds one, with 1 as its number.
    ASSERT_EQ(decoded.items.size(), 2u);
    EXPECT_EQ(decoded.items[0].n, 5);
}

TEST(Codec, MalformedTextFailsAtTheRoot)
{
    // Cut off after the colon, so parsing already fails. The text below parses well and fails on
    // its type instead.
    EXPECT_THROW(json::decode<Sample>(QByteArray("{\"text\":")), json::DecodeError);
    try {
        json::decode<Sample>(QByteArray("[1]"));
        FAIL();
    } catch (const json::DecodeError& e) {
        // An empty path stands for the root.
        EXPECT_TRUE(e.path().isEmpty());
        EXPECT_EQ(e.reason(), "expected object, got array");
    }
}

} // namespace
