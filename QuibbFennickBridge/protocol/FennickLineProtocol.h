#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace tessary {

// The lines the application's bridge and the companion exchange over the companion's standard
// streams: one compact JSON object and a line feed each. Both ends frame and read alike; what a
// message means depends on who reads it.
namespace FennickLineProtocol {

// The longest line a reader takes, its line feed included, and so the most it holds between chunks.
inline constexpr qsizetype bufferLimit = 65536;
// The most UTF-8 bytes of reply text the bridge sends: far below the reader's limit once escaped,
// and far above what the bubble shows.
inline constexpr qsizetype replyTextBytes = 4096;

// The object as one line, its line feed included.
QByteArray encode(const QJsonObject& message);

// The longest leading run of whole grapheme clusters of `text` that fits `bytes` in UTF-8.
QString cutAtGrapheme(const QString& text, qsizetype bytes);

// ---- bridge to companion ----
QJsonObject stateUpdate(const QString& reaction, const QString& lifecycle, const QString& label, const QString& color,
                        const QString& name, bool completed, bool visible);
QJsonObject reply(const QString& id, const QString& text);
QJsonObject dropAcknowledgement(const QString& id, bool accepted);

// ---- companion to bridge ----
QJsonObject openChat();
QJsonObject hideCompanion();
QJsonObject drop(const QString& id, const QStringList& urls);

// What the bridge does with an object from the companion; none for anything it skips.
struct BridgeCommand {
    enum class Kind { open, hide, drop };
    Kind kind = Kind::open;
    QString dropID; // the drop's "id", empty when it had no string one
    QStringList urls; // the drop's strings, in order; empty when "urls" is missing or not all strings
};
std::optional<BridgeCommand> bridgeCommand(const QJsonObject& message);

// What the companion does with an object from the bridge.
struct CompanionReply {
    QString id;
    QString text;
};
struct CompanionAcknowledgement {
    QString id;
    bool refused = false; // "accepted" was the boolean false
};
struct CompanionState {
    QString reaction = QStringLiteral("blink");
    QString lifecycle = QStringLiteral("idle");
    QString label;
    QString color = QStringLiteral("75F06F");
    QString name = QStringLiteral("Quibb");
    bool completed = false;
    bool visible = false;

    friend bool operator==(const CompanionState&, const CompanionState&) = default;
};
using CompanionMessage = std::variant<CompanionReply, CompanionAcknowledgement, CompanionState>;
// `pending` tells whether a drop identifier is one the companion still holds.
CompanionMessage companionMessage(const QJsonObject& message, const std::function<bool(const QString&)>& pending);

} // namespace FennickLineProtocol

// Splits a stream into messages, whatever a read's size: the complete lines of a chunk are taken first, and
// only the unfinished line waits for the next. A line longer than the buffer's limit, its line feed
// included, is dropped up to its line feed; lines that are not JSON objects are skipped.
class FennickLineReader {
public:
    QList<QJsonObject> feed(QByteArrayView chunk);
    void clear()
    {
        buffer_.clear();
        skipping_ = false;
    }
    qsizetype buffered() const { return buffer_.size(); }

private:
    QByteArray buffer_;
    bool skipping_ = false; // within the rest of a line that outgrew the buffer
};

} // namespace tessary
