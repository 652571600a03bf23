#pragma once

// Strict JSON coding of wire records.
//
// A record declares its fields once:
//
//   struct AuthVerifyResponse {
//       QString token;
//       QUuid user_id;
//       TESSARY_JSON_FIELDS(AuthVerifyResponse, token, user_id)
//   };
//
// where each key is its member's name; a record whose keys differ from its members, or that takes
// fieldOr() or fieldWith(), writes jsonFields() out:
//
//   static constexpr auto jsonFields()
//   {
//       using S = VaultItem;
//       return std::tuple{json::field("title", &S::title), json::field("template", &S::template_)};
//   }
//
// and gets decoding and encoding with the same rules everywhere:
// - a plain field is required: missing, null or a wrong type fails the whole record;
// - a std::optional field may be missing or null (absent); a wrong type still fails;
// - fieldOr() keeps the member's initial value when the key is missing or null;
// - values are never coerced between JSON types; unknown keys are ignored;
// - an absent optional is left out when encoding, never written as null.
// Failures carry the path of the failing key ("messages[3].user_id").

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <array>
#include <functional>
#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessary::json {

// Where in a document a value sits: a chain of keys and indexes kept on the
// stack while decoding, turned into text only when something fails.
struct Path {
    const Path* parent = nullptr;
    QLatin1StringView key;
    qsizetype index = -1;

    Path child(QLatin1StringView k) const { return Path{this, k, -1}; }
    Path at(qsizetype i) const { return Path{this, {}, i}; }
    QString toString() const;
};

class DecodeError : public std::runtime_error {
public:
    DecodeError(QString path, QString reason);
    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }
    // "path: reason", or the reason alone at the root.
    QString describe() const;

private:
    QString path_;
    QString reason_;
};

[[noreturn]] void fail(const Path& path, const QString& reason);
[[noreturn]] void failType(const Path& path, const char* expected, const QJsonValue& got);
const char* typeName(const QJsonValue& value);

// ---- value codecs -------------------------------------------------------

template <typename T, typename = void>
struct Codec; // specialised per value type below, or by a record with custom rules

template <typename T>
concept Record = requires
{
    T::jsonFields();
};

template <>
struct Codec<bool> {
    static bool decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(bool v) { return v; }
};

template <>
struct Codec<qint64> {
    static qint64 decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(qint64 v) { return v; }
};

template <>
struct Codec<int> {
    static int decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(int v) { return v; }
};

template <>
struct Codec<double> {
    static double decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(double v) { return v; }
};

template <>
struct Codec<QString> {
    static QString decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(const QString& v) { return v; }
};

// 36-character hyphenated text; written upper case like the backend's own records.
template <>
struct Codec<QUuid> {
    static QUuid decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(const QUuid& v);
};

// ISO 8601 internet date-time, with or without fractional seconds; zone required.
template <>
struct Codec<QDateTime> {
    static QDateTime decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(const QDateTime& v);
};

// Raw JSON passed through untouched (free-form payloads).
template <>
struct Codec<QJsonValue> {
    static QJsonValue decode(const QJsonValue& v, const Path&) { return v; }
    static QJsonValue encode(const QJsonValue& v) { return v; }
};

template <>
struct Codec<QJsonObject> {
    static QJsonObject decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(const QJsonObject& v) { return v; }
};

template <typename T>
struct Codec<std::vector<T>> {
    static std::vector<T> decode(const QJsonValue& v, const Path& p)
    {
        if (!v.isArray())
            failType(p, "array", v);
        const QJsonArray array = v.toArray();
        std::vector<T> out;
        out.reserve(static_cast<size_t>(array.size()));
        qsizetype i = 0;
        for (const QJsonValue& element : array) {
            out.push_back(Codec<T>::decode(element, p.at(i)));
            ++i;
        }
        return out;
    }
    static QJsonValue encode(const std::vector<T>& v)
    {
        QJsonArray array;
        for (const T& element : v)
            array.append(Codec<T>::encode(element));
        return array;
    }
};

// An object used as a map from its keys to values of one type.
template <typename T>
struct Codec<std::map<QString, T>> {
    static std::map<QString, T> decode(const QJsonValue& v, const Path& p)
    {
        if (!v.isObject())
            failType(p, "object", v);
        const QJsonObject object = v.toObject();
        std::map<QString, T> out;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QByteArray key = it.key().toUtf8();
            out.emplace(it.key(), Codec<T>::decode(it.value(), p.child(QLatin1StringView(key))));
        }
        return out;
    }
    static QJsonValue encode(const std::map<QString, T>& v)
    {
        QJsonObject object;
        for (const auto& [key, value] : v)
            object.insert(key, Codec<T>::encode(value));
        return object;
    }
};

// ---- string-backed enumerations ----------------------------------------
//
// template <> struct EnumStrings<AppTab> {
//     static constexpr std::array values{std::pair{AppTab::chat, "chat"}, ...};
// };
// An unknown text fails the record; encoding writes the raw text.

template <typename E>
struct EnumStrings;

// The values of an EnumStrings whose texts are the enumerators' names:
//   template <> struct EnumStrings<Phase> { TESSARY_ENUM_STRINGS(Phase, idle, recording) };
#define TESSARY_ENUM_STRINGS(Enum, ...)                                                                                \
    using E = Enum;                                                                                                    \
    static constexpr std::array values{TESSARY_JSON_FOR_EACH(TESSARY_ENUM_STRING_OF, __VA_ARGS__)};
#define TESSARY_ENUM_STRING_OF(value)                                                                                  \
    std::pair                                                                                                          \
    {                                                                                                                  \
        E::value, #value                                                                                               \
    }

template <typename E>
concept StringEnum = std::is_enum_v<E> && requires
{
    EnumStrings<E>::values;
};

template <StringEnum E>
const char* enumToString(E value)
{
    for (const auto& [e, text] : EnumStrings<E>::values)
        if (e == value)
            return text;
    return "";
}

template <StringEnum E>
std::optional<E> enumFromString(QStringView text)
{
    for (const auto& [e, raw] : EnumStrings<E>::values)
        if (text == QLatin1StringView(raw))
            return e;
    return std::nullopt;
}

template <StringEnum E>
struct Codec<E> {
    static E decode(const QJsonValue& v, const Path& p)
    {
        if (!v.isString())
            failType(p, "string", v);
        const QString text = v.toString();
        if (auto e = enumFromString<E>(text))
            return *e;
        fail(p, QStringLiteral("unknown value \"%1\"").arg(text));
    }
    static QJsonValue encode(E v) { return QString::fromLatin1(enumToString(v)); }
};

// ---- record fields ------------------------------------------------------

enum class Presence {
    Required, // missing or null fails
    Optional, // std::optional: missing or null is absent
    Defaulted, // missing or null keeps the member's initial value
};

template <typename S, typename M, typename C = Codec<M>>
struct Field {
    using Coder = C;
    const char* key;
    M S::*member;
    Presence presence;
};

template <typename T>
struct IsOptional : std::false_type {
};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {
    using Inner = T;
};

// A field whose presence follows its type: std::optional is optional, anything else required.
template <typename S, typename M>
constexpr auto field(const char* key, M S::*member)
{
    if constexpr (IsOptional<M>::value)
        return Field<S, M, Codec<typename IsOptional<M>::Inner>>{key, member, Presence::Optional};
    else
        return Field<S, M, Codec<M>>{key, member, Presence::Required};
}

// Same with a codec of the caller's choice for the value (or the optional's inner value).
template <typename C, typename S, typename M>
constexpr auto fieldWith(const char* key, M S::*member)
{
    if constexpr (IsOptional<M>::value)
        return Field<S, M, C>{key, member, Presence::Optional};
    else
        return Field<S, M, C>{key, member, Presence::Required};
}

// A field whose missing or null key leaves the member at its initial value.
template <typename S, typename M>
constexpr auto fieldOr(const char* key, M S::*member)
{
    return Field<S, M, Codec<M>>{key, member, Presence::Defaulted};
}

// Reads one key of an object by the field rules. Usable from hand-written codecs.
template <typename C, typename M>
void readKey(const QJsonObject& object, const char* key, Presence presence, M& out, const Path& p)
{
    const QLatin1StringView k(key);
    const auto it = object.constFind(k);
    const bool missing = it == object.constEnd() || it->isUndefined();
    const Path here = p.child(k);
    if (missing || it->isNull()) {
        switch (presence) {
        case Presence::Required:
            fail(here, missing ? QStringLiteral("missing required key") : QStringLiteral("null for required key"));
        case Presence::Optional:
            if constexpr (IsOptional<M>::value)
                out.reset();
            return;
        case Presence::Defaulted: return;
        }
        return;
    }
    out = C::decode(*it, here);
}

template <typename C, typename M>
void writeKey(QJsonObject& object, const char* key, const M& value)
{
    if constexpr (IsOptional<M>::value) {
        if (value)
            object.insert(QLatin1StringView(key), C::encode(*value));
    } else {
        object.insert(QLatin1StringView(key), C::encode(value));
    }
}

// A record's fields, and each one alone, evaluated at compile time: at -O0 a call to jsonFields()
// at run time emits the tuple's and every field's constructors, and std::get's, in each file that
// codes the record.
template <Record T>
inline constexpr auto fieldsOf = T::jsonFields();
template <Record T>
inline constexpr std::size_t fieldCount = std::tuple_size_v<std::remove_cvref_t<decltype(fieldsOf<T>)>>;
template <Record T, std::size_t I>
inline constexpr auto fieldAt = std::get<I>(fieldsOf<T>);
template <Record T, std::size_t I>
using FieldCoder = typename std::remove_cvref_t<decltype(fieldAt<T, I>)>::Coder;

namespace detail {
template <Record T, std::size_t... I>
void readFields([[maybe_unused]] const QJsonObject& object, [[maybe_unused]] T& out, [[maybe_unused]] const Path& p,
                std::index_sequence<I...>)
{
    (readKey<FieldCoder<T, I>>(object, fieldAt<T, I>.key, fieldAt<T, I>.presence, out.*(fieldAt<T, I>.member), p), ...);
}
} // namespace detail

// A record decoded field by field, as declared: what a record's codec does, and what a record's own
// codec calls when only its encoding is its own.
template <Record T>
T decodeFields(const QJsonValue& v, const Path& p)
{
    if (!v.isObject())
        failType(p, "object", v);
    const QJsonObject object = v.toObject();
    T out{};
    detail::readFields(object, out, p, std::make_index_sequence<fieldCount<T>>{});
    return out;
}

template <Record T>
struct Codec<T> {
    // Field by field, as declared (a record's own codec in its place has none of this).
    static constexpr bool fieldwise = true;

    static T decode(const QJsonValue& v, const Path& p) { return decodeFields<T>(v, p); }
    static QJsonValue encode(const T& v)
    {
        QJsonObject object;
        writeFields(object, v, std::make_index_sequence<fieldCount<T>>{});
        return object;
    }

private:
    template <std::size_t... I>
    static void writeFields([[maybe_unused]] QJsonObject& object, [[maybe_unused]] const T& v,
                            std::index_sequence<I...>)
    {
        (writeKey<FieldCoder<T, I>>(object, fieldAt<T, I>.key, v.*(fieldAt<T, I>.member)), ...);
    }
};

// jsonFields() of plain fields keyed by their members' names (see the top of this file).
#define TESSARY_JSON_FIELDS(Type, ...)                                                                                 \
    static constexpr auto jsonFields()                                                                                 \
    {                                                                                                                  \
        using S = Type;                                                                                                \
        return std::tuple{TESSARY_JSON_FOR_EACH(TESSARY_JSON_FIELD_OF, __VA_ARGS__)};                                  \
    }
#define TESSARY_JSON_FIELD_OF(member) ::tessary::json::field(#member, &S::member)

// `step` of each argument, separated by commas. Each step is expanded again by TESSARY_JSON_RESCAN:
// enough scans for 41 arguments (the largest record has 24 members).
#define TESSARY_JSON_FOR_EACH(step, ...) __VA_OPT__(TESSARY_JSON_RESCAN(TESSARY_JSON_EACH_STEP(step, __VA_ARGS__)))
#define TESSARY_JSON_EACH_STEP(step, first, ...)                                                                       \
    step(first) __VA_OPT__(, TESSARY_JSON_EACH_AGAIN TESSARY_JSON_PARENS(step, __VA_ARGS__))
#define TESSARY_JSON_EACH_AGAIN() TESSARY_JSON_EACH_STEP
#define TESSARY_JSON_PARENS ()
#define TESSARY_JSON_RESCAN(...) TESSARY_JSON_RESCAN16(TESSARY_JSON_RESCAN16(TESSARY_JSON_RESCAN16(__VA_ARGS__)))
#define TESSARY_JSON_RESCAN16(...) TESSARY_JSON_RESCAN4(TESSARY_JSON_RESCAN4(TESSARY_JSON_RESCAN4(__VA_ARGS__)))
#define TESSARY_JSON_RESCAN4(...) TESSARY_JSON_RESCAN1(TESSARY_JSON_RESCAN1(TESSARY_JSON_RESCAN1(__VA_ARGS__)))
#define TESSARY_JSON_RESCAN1(...) __VA_ARGS__

// ---- entry points -------------------------------------------------------

// Decodes a value; throws DecodeError.
template <typename T>
T decode(const QJsonValue& value)
{
    const Path root;
    return Codec<T>::decode(value, root);
}

// Parses JSON text and decodes it; malformed text is a DecodeError at the root.
QJsonValue parse(const QByteArray& bytes);

namespace detail {

// A record whose fields hold a list of records (a page of tasks, of issues) is decoded from its
// text one element at a time: each element is parsed alone and decoded while its values are still
// in the cache, instead of a tree of the whole page that is walked and then freed. The outcome is
// the plain decode's: any text or value the fast way does not take as given goes the plain way.

// A top-level member's key (as written, without escapes) and its value's bytes.
struct MemberSpan {
    QByteArrayView key;
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The members of the object that is the whole text; none when the text is anything else, a key is
// escaped or repeated, or a value runs past the text.
std::optional<std::vector<MemberSpan>> objectMembers(QByteArrayView text);

// Tells `count` how many elements the array text holds, then gives each, parsed alone, to `each`;
// false when an element is not an object, does not parse, or the array is not well formed (then
// nothing is counted or given when its bounds are wrong).
bool forEachObjectElement(QByteArrayView array, const std::function<void(qsizetype)>& count,
                          const std::function<void(const QJsonObject&)>& each);

template <typename C>
struct StreamedList : std::false_type {
};
template <Record R>
struct StreamedList<Codec<std::vector<R>>> : std::true_type {
    using Element = R;
};

template <typename F>
struct IsStreamedField : std::false_type {
};
template <typename S, typename M, typename C>
struct IsStreamedField<Field<S, M, C>> : StreamedList<C> {
};

template <typename M>
constexpr bool streamsInside();

// A record field, decoded by its fields, whose record holds such a list at some depth (a page
// wrapped as {"issues": {"nodes": [...]}}).
template <typename F>
struct IsNestedStreamedField : std::false_type {
};
template <typename S, Record M>
struct IsNestedStreamedField<Field<S, M, Codec<M>>> : std::bool_constant<streamsInside<M>()> {
    using Member = M;
};

template <typename Fields>
struct AnyStreamedField : std::false_type {
};
template <typename... F>
struct AnyStreamedField<std::tuple<F...>>
    : std::bool_constant<((IsStreamedField<F>::value || IsNestedStreamedField<F>::value) || ...)> {
};

template <typename M>
constexpr bool streamsInside()
{
    if constexpr (requires { Codec<M>::fieldwise; })
        return AnyStreamedField<decltype(M::jsonFields())>::value;
    else
        return false;
}

// Decodes the object that is the whole text; `emptied`, when given, receives the text with each
// list that was taken element by element written as [].
template <Record T>
requires requires
{
    Codec<T>::fieldwise;
}
std::optional<T> decodeStreamed(QByteArrayView bytes, QByteArray* emptied = nullptr)
{
    const std::optional<std::vector<MemberSpan>> members = objectMembers(bytes);
    if (!members)
        return std::nullopt;
    const auto spanOf = [&](const char* key, char opens) -> const MemberSpan* {
        for (const MemberSpan& m : *members)
            if (m.key == QByteArrayView(key) && bytes.at(m.begin) == opens)
                return &m;
        return nullptr;
    };
    // Each list, and each record holding one, is decoded from its own text first; the text with
    // those lists emptied then decodes every other field the plain way.
    struct Cut {
        const MemberSpan* member;
        QByteArray with;
    };
    std::vector<Cut> cuts;
    std::vector<std::function<void(T&)>> fills;
    bool whole = true;
    try {
        std::apply(
            [&](const auto&... f) {
                (
                    [&] {
                        using F = std::remove_cvref_t<decltype(f)>;
                        if constexpr (IsStreamedField<F>::value) {
                            const MemberSpan* m = whole ? spanOf(f.key, '[') : nullptr;
                            if (!m)
                                return;
                            using R = typename IsStreamedField<F>::Element;
                            auto list = std::make_shared<std::vector<R>>();
                            const Path root;
                            const Path here = root.child(QLatin1StringView(f.key));
                            // As the plain way holds it: no room for more than there is.
                            whole = forEachObjectElement(
                                bytes.sliced(m->begin, m->end - m->begin),
                                [&](qsizetype count) { list->reserve(std::size_t(count)); },
                                [&](const QJsonObject& element) {
                                    list->push_back(Codec<R>::decode(element, here.at(qsizetype(list->size()))));
                                });
                            cuts.push_back({m, QByteArrayLiteral("[]")});
                            fills.push_back([member = f.member, list](T& out) { out.*member = std::move(*list); });
                        } else if constexpr (IsNestedStreamedField<F>::value) {
                            const MemberSpan* m = whole ? spanOf(f.key, '{') : nullptr;
                            if (!m)
                                return;
                            using M = typename IsNestedStreamedField<F>::Member;
                            QByteArray inner;
                            std::optional<M> value =
                                decodeStreamed<M>(bytes.sliced(m->begin, m->end - m->begin), &inner);
                            whole = value.has_value();
                            if (!whole)
                                return;
                            cuts.push_back({m, std::move(inner)});
                            fills.push_back([member = f.member, v = std::make_shared<M>(std::move(*value))](T& out) {
                                out.*member = std::move(*v);
                            });
                        }
                    }(),
                    ...);
            },
            T::jsonFields());
        if (!whole)
            return std::nullopt;
        std::sort(cuts.begin(), cuts.end(),
                  [](const Cut& a, const Cut& b) { return a.member->begin < b.member->begin; });
        QByteArray rest;
        qsizetype from = 0;
        for (const Cut& cut : cuts) {
            rest.append(bytes.sliced(from, cut.member->begin - from));
            rest.append(cut.with);
            from = cut.member->end;
        }
        rest.append(bytes.sliced(from));
        T out = Codec<T>::decode(parse(rest), Path{});
        for (const auto& fill : fills)
            fill(out);
        if (emptied)
            *emptied = std::move(rest);
        return out;
    } catch (const DecodeError&) {
        // The plain way says what failed and where.
    }
    return std::nullopt;
}

} // namespace detail

template <typename T>
T decode(const QByteArray& bytes)
{
    if constexpr (requires { Codec<T>::fieldwise; }) {
        if constexpr (detail::AnyStreamedField<decltype(T::jsonFields())>::value) {
            if (std::optional<T> streamed = detail::decodeStreamed<T>(bytes))
                return std::move(*streamed);
        }
    }
    return decode<T>(parse(bytes));
}

template <typename T>
QJsonValue encode(const T& value)
{
    return Codec<T>::encode(value);
}

// Compact JSON text of an encoded object or array.
QByteArray toBytes(const QJsonValue& value);

template <typename T>
QByteArray encodeBytes(const T& value)
{
    return toBytes(encode(value));
}

} // namespace tessary::json
