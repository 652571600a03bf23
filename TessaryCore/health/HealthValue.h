#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QJsonValue>
#include <QLocale>
#include <QString>

#include <map>
#include <memory>
#include <variant>
#include <vector>

namespace tessary {

// A free-form JSON value of a health payload or metadata map: whatever the device gave for a
// sample travels in it without a schema. Immutable; copies share their members.
class HealthValue {
public:
    enum class Kind { string, number, boolean, object, array, null };
    using Object = std::map<QString, HealthValue>;
    using Array = std::vector<HealthValue>;

    // Deeper values fail to decode: nothing a sample holds nests this far, and every walk over a
    // value stays within the stack.
    static constexpr int maximumDepth = 256;

    HealthValue() = default; // null
    static HealthValue string(QString text);
    static HealthValue number(double value);
    static HealthValue boolean(bool value);
    static HealthValue object(Object members);
    static HealthValue array(Array elements);

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }
    // The payload of each case; an empty one for another case.
    QString stringValue() const;
    double numberValue() const;
    bool boolValue() const;
    const Object& objectValue() const;
    const Array& arrayValue() const;

    // By case and payload; numbers as floating point (so 0 equals -0), maps by keys and values.
    bool operator==(const HealthValue& other) const;

    // One line of display text: numbers in the locale's form ("1,234.5"), "Yes"/"No", object
    // members sorted by key as "key: value" joined by "; ", elements by ", ", null "Not recorded".
    QString text(const QLocale& locale = QLocale()) const;
    // The full text of a payload value: numbers in their shortest round-trip form ("1.0", "1e+20"),
    // keys of health types named ("Heart Rate: …"); other cases as text().
    QString originalText(const QLocale& locale = QLocale()) const;

    static HealthValue decode(const QJsonValue& value, const json::Path& path, int depth = 0);
    QJsonValue encode() const;

private:
    using Storage = std::variant<std::monostate, QString, double, bool, std::shared_ptr<const Object>,
                                 std::shared_ptr<const Array>>;
    explicit HealthValue(Storage storage) : storage_(std::move(storage)) { }
    Storage storage_;
};

// Shortest round-trip decimal text of a double, always with a fraction or an exponent: "1.0",
// "72.5", "1e+20", "1e-05".
QString roundTripText(double value);

namespace json {
template <>
struct Codec<HealthValue> {
    static HealthValue decode(const QJsonValue& v, const Path& p) { return HealthValue::decode(v, p); }
    static QJsonValue encode(const HealthValue& v) { return v.encode(); }
};
} // namespace json

} // namespace tessary
