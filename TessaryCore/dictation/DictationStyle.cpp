/*
 * Converts stored or received identifiers into writing styles, and styles back into titles,
 * backend names and JSON. The presence of instructions is what marks a style as custom; a preset
 * carries its identifier alone. Decoding keeps retired presets as they are, and they are replaced
 * only when a caller goes through migrated() or saved().
 */
#include "TessaryCore/dictation/DictationStyle.h"

#include <array>

namespace tessary {

namespace {

constexpr std::array<QStringView, 5> currentPresets{u"original", u"natural", u"casual", u"concise", u"polished"};
// fromRawValue() needs these so that stored retired identifiers still decode; without them such a
// string would end in the decoder's type failure.
constexpr std::array<QStringView, 3> retiredPresets{u"formal", u"very_casual", u"excited"};

// Foundation-style capitalisation: words are split at white space; each word's first
// letter upper case, the rest lower case.
QString capitalized(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool wordStart = true;
    // Works on code points, so a letter stored as a surrogate pair is cased whole. An underscore
    // is not white space, so "very_casual" becomes "Very_casual".
    for (const char32_t scalar : text.toUcs4()) {
        const QString piece = QString::fromUcs4(&scalar, 1);
        if (QChar::isSpace(scalar)) {
            out += piece;
            wordStart = true;
            continue;
        }
        // Whatever character comes first uses up the word start, so "(new" stays in lower case.
        out += wordStart ? piece.toUpper() : piece.toLower();
        wordStart = false;
    }
    return out;
}

} // namespace

const QString DictationStyle::demoInput =
    QStringLiteral("Um, hey Nora, just wanted to ask if you could send me the updated file sometime today. "
                   "I think the shorter intro works better, so let's go with that.");

DictationStyle::DictationStyle(QString id, QString name, QString instructions)
    : rawValue_(std::move(id)), name_(std::move(name)), instructions_(std::move(instructions))
{
}

std::optional<DictationStyle> DictationStyle::fromRawValue(QStringView rawValue)
{
    for (QStringView id : currentPresets)
        if (id == rawValue)
            return preset(id);
    for (QStringView id : retiredPresets)
        if (id == rawValue)
            return preset(id);
    return std::nullopt;
}

std::vector<DictationStyle> DictationStyle::allCases()
{
    std::vector<DictationStyle> out;
    for (QStringView id : currentPresets)
        out.push_back(preset(id));
    return out;
}

QString DictationStyle::title() const
{
    return name_ ? *name_ : capitalized(rawValue_);
}

QString DictationStyle::wireValue() const
{
    // Custom styles all give the same name here, so this value cannot tell two of them apart.
    return isCustom() ? QStringLiteral("custom") : rawValue_;
}

std::optional<DictationStyle> DictationStyle::retiredReplacement(QStringView rawValue)
{
    if (rawValue == u"formal")
        return natural();
    if (rawValue == u"very_casual")
        return casual();
    if (rawValue == u"excited")
        return polished();
    return std::nullopt;
}

DictationStyle DictationStyle::migrated() const
{
    // Checked before the identifier is looked at: a custom style whose id happens to be "formal"
    // would otherwise turn into a preset and lose its name and instructions.
    if (isCustom())
        return *this;
    return saved(rawValue_);
}

DictationStyle DictationStyle::saved(const std::optional<QString>& rawValue)
{
    if (!rawValue)
        return original();
    // Must precede fromRawValue(), which also accepts retired identifiers: "formal" becomes
    // natural here, but would come back as formal from the lookup below.
    if (auto replacement = retiredReplacement(*rawValue))
        return *replacement;
    return fromRawValue(*rawValue).value_or(original());
}

size_t qHash(const DictationStyle& style, size_t seed)
{
    // Covers the same three members as operator==, so equal styles hash alike. The has_value()
    // flags let an absent text and an empty one hash differently.
    return qHashMulti(seed, style.rawValue_, style.name_.has_value(), style.name_.value_or(QString()),
                      style.instructions_.has_value(), style.instructions_.value_or(QString()));
}

namespace json {

DictationStyle Codec<DictationStyle>::decode(const QJsonValue& v, const Path& p)
{
    if (v.isString()) {
        // An unknown string is not mapped to original here; it falls through and fails the object
        // check.
        if (auto preset = DictationStyle::fromRawValue(v.toString()))
            return *preset;
    }
    if (!v.isObject())
        failType(p, "style object", v);
    const QJsonObject object = v.toObject();
    QString id, name, instructions;
    readKey<Codec<QString>>(object, "id", Presence::Required, id, p);
    readKey<Codec<QString>>(object, "name", Presence::Required, name, p);
    readKey<Codec<QString>>(object, "instructions", Presence::Required, instructions, p);
    return DictationStyle(std::move(id), std::move(name), std::move(instructions));
}

QJsonValue Codec<DictationStyle>::encode(const DictationStyle& v)
{
    if (!v.isCustom())
        return v.rawValue();
    // Dereferencing the instructions is valid because isCustom() has just established that they
    // are present.
    return QJsonObject{{QStringLiteral("id"), v.rawValue()},
                       {QStringLiteral("name"), v.name_.value_or(QString())},
                       {QStringLiteral("instructions"), *v.instructions_}};
}

} // namespace json

} // namespace tessary
