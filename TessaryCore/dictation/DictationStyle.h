#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tessary {

// The writing style in which the backend returns a dictation's text: a built-in preset,
// named by its identifier alone, or a custom style the user wrote (name and instructions).
class DictationStyle {
public:
    // A custom style; all three texts are kept unchanged.
    DictationStyle(QString id, QString name, QString instructions);

    // A current or retired preset with exactly this identifier; never a custom style.
    static std::optional<DictationStyle> fromRawValue(QStringView rawValue);

    static DictationStyle original() { return preset(u"original"); }
    static DictationStyle natural() { return preset(u"natural"); }
    static DictationStyle casual() { return preset(u"casual"); }
    static DictationStyle concise() { return preset(u"concise"); }
    static DictationStyle polished() { return preset(u"polished"); }
    // Retired: still read, never offered; migrated() and saved() replace them.
    static DictationStyle formal() { return preset(u"formal"); }
    static DictationStyle veryCasual() { return preset(u"very_casual"); }
    static DictationStyle excited() { return preset(u"excited"); }

    // The five current presets in the order they are offered.
    static std::vector<DictationStyle> allCases();

    static constexpr int nameLimit = 40;
    static constexpr int instructionsLimit = 2000;
    static constexpr int customLimit = 20;
    static const QString demoInput;

    const QString& rawValue() const { return rawValue_; }
    const QString& id() const { return rawValue_; }
    const std::optional<QString>& instructions() const { return instructions_; }
    bool isCustom() const { return instructions_.has_value(); }
    // The custom name, else the capitalised identifier ("Natural").
    QString title() const;
    // What names the style to the backend: "custom" for a custom style, else the identifier.
    QString wireValue() const;
    // The style to use in place of a stored one: custom styles stay, retired presets map
    // to current ones, anything unknown becomes original.
    DictationStyle migrated() const;
    // The preset for a stored identifier; absent, unknown and custom identifiers give original.
    static DictationStyle saved(const std::optional<QString>& rawValue);

    bool operator==(const DictationStyle&) const = default;

private:
    friend struct json::Codec<DictationStyle>;
    friend size_t qHash(const DictationStyle& style, size_t seed);
    explicit DictationStyle(QString rawValue) : rawValue_(std::move(rawValue)) { }
    static DictationStyle preset(QStringView rawValue) { return DictationStyle(rawValue.toString()); }
    static std::optional<DictationStyle> retiredReplacement(QStringView rawValue);

    QString rawValue_;
    std::optional<QString> name_;
    std::optional<QString> instructions_;
};

size_t qHash(const DictationStyle& style, size_t seed = 0);

namespace json {

// A preset is its identifier as a bare string; a custom style is an object with the
// strings "id", "name" and "instructions", all three required.
template <>
struct Codec<DictationStyle> {
    static DictationStyle decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(const DictationStyle& v);
};

} // namespace json

} // namespace tessary
