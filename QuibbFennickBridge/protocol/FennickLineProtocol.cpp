/*
 * Converts the messages between the host and its companion to JSON, one object per line, and back.
 * Builder functions make the objects and encode turns each into a line; at the other end
 * FennickLineReader cuts the byte stream into objects again. bridgeCommand then interprets what
 * the companion sends, companionMessage what the host sends. The reader carries an unfinished line
 * from one call to the next, so each stream needs its own reader and its chunks in order. Lines
 * that don't parse are dropped without a report.
 */
#include "QuibbFennickBridge/protocol/FennickLineProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

#include <utility>

namespace tessary {

namespace FennickLineProtocol {

namespace {

// A missing key yields an undefined value, so absent, null and wrongly typed fields all take the
// fallback.
QString stringOr(const QJsonObject& object, QLatin1StringView key, const QString& fallback)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

// Nothing is converted: 1 or "true" counts as no boolean and gives the fallback.
bool boolOr(const QJsonObject& object, QLatin1StringView key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

} // namespace

QByteArray encode(const QJsonObject& message)
{
    // Compact output has no line breaks of its own and those inside strings are escaped, so the
    // byte appended next is the line's sole line feed. Indented output would break the framing.
    QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    line.append('\n');
    return line;
}

QString cutAtGrapheme(const QString& text, qsizetype bytes)
{
    // Every UTF-16 unit is at most three UTF-8 bytes (a surrogate pair four for two units).
    if (text.size() * 3 <= bytes)
        return text;
    // Adds up whole graphemes while they fit, so no accent or joined emoji is split. With a limit
    // of 5, three two-byte letters count 2, 4, 6 and two are kept; a first grapheme over the limit
    // leaves an empty string.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype used = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        used += QStringView(text).sliced(kept, next - kept).toUtf8().size();
        if (used > bytes)
            break;
        kept = next;
    }
    return text.left(kept);
}

QJsonObject stateUpdate(const QString& reaction, const QString& lifecycle, const QString& label, const QString& color,
                        const QString& name, bool completed, bool visible)
{
    return QJsonObject{{"reaction", reaction}, {"lifecycle", lifecycle}, {"label", label},    {"color", color},
                       {"name", name},         {"completed", completed}, {"visible", visible}};
}

QJsonObject reply(const QString& id, const QString& text)
{
    return QJsonObject{{"action", "reply"}, {"id", id}, {"text", text}};
}

QJsonObject dropAcknowledgement(const QString& id, bool accepted)
{
    return QJsonObject{{"dropAck", id}, {"accepted", accepted}};
}

QJsonObject openChat()
{
    return QJsonObject{{"action", "open"}};
}

QJsonObject hideCompanion()
{
    return QJsonObject{{"action", "hide"}};
}

QJsonObject drop(const QString& id, const QStringList& urls)
{
    return QJsonObject{{"action", "drop"}, {"id", id}, {"urls", QJsonArray::fromStringList(urls)}};
}

std::optional<BridgeCommand> bridgeCommand(const QJsonObject& message)
{
    const QJsonValue action = message.value(QLatin1StringView("action"));
    if (!action.isString())
        return std::nullopt;
    const QString name = action.toString();
    if (name == u"open")
        return BridgeCommand{BridgeCommand::Kind::open, {}, {}};
    if (name == u"hide")
        return BridgeCommand{BridgeCommand::Kind::hide, {}, {}};
    if (name != u"drop")
        return std::nullopt;
    // A drop without a usable id or URL list is still returned, so the plug-in can answer it.
    BridgeCommand command{BridgeCommand::Kind::drop, stringOr(message, QLatin1StringView("id"), QString()), {}};
    const QJsonValue urls = message.value(QLatin1StringView("urls"));
    if (urls.isArray()) {
        const QJsonArray list = urls.toArray();
        QStringList strings;
        for (const QJsonValue& url : list) {
            if (!url.isString())
                return command; // not an array of strings: no URLs at all
            strings.append(url.toString());
        }
        command.urls = strings;
    }
    return command;
}

// The order of the tests matters: whatever is neither a reply nor an awaited acknowledgement is
// read as a state, even an empty object.
CompanionMessage companionMessage(const QJsonObject& message, const std::function<bool(const QString&)>& pending)
{
    const QJsonValue id = message.value(QLatin1StringView("id"));
    const QJsonValue text = message.value(QLatin1StringView("text"));
    if (message.value(QLatin1StringView("action")) == QJsonValue(QStringLiteral("reply")) && id.isString()
        && text.isString())
        return CompanionReply{id.toString(), text.toString()};
    const QJsonValue ack = message.value(QLatin1StringView("dropAck"));
    if (ack.isString() && pending && pending(ack.toString())) {
        const QJsonValue accepted = message.value(QLatin1StringView("accepted"));
        // The flag is set just for an explicit false; a missing or non-boolean value does not
        // count as a refusal.
        return CompanionAcknowledgement{ack.toString(), accepted.isBool() && !accepted.toBool()};
    }
    CompanionState state;
    // Fields left out take the defaults of a new CompanionState, not the values of the state
    // before.
    state.reaction = stringOr(message, QLatin1StringView("reaction"), state.reaction);
    state.lifecycle = stringOr(message, QLatin1StringView("lifecycle"), state.lifecycle);
    state.label = stringOr(message, QLatin1StringView("label"), state.label);
    state.color = stringOr(message, QLatin1StringView("color"), state.color);
    state.name = stringOr(message, QLatin1StringView("name"), state.name);
    state.completed = boolOr(message, QLatin1StringView("completed"), state.completed);
    state.visible = boolOr(message, QLatin1StringView("visible"), state.visible);
    return state;
}

} // namespace FennickLineProtocol

QList<QJsonObject> FennickLineReader::feed(QByteArrayView chunk)
{
    QList<QJsonObject> messages;
    // Blank lines, broken JSON and arrays end here without stopping the lines after them.
    const auto handle = [&messages](QByteArrayView line) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            messages.append(document.object());
    };
    qsizetype start = 0;
    // A line feed byte never occurs inside a multi-byte UTF-8 character, so searching bytes is
    // enough; a character split between chunks is joined in buffer_ before parsing.
    for (qsizetype end = chunk.indexOf('\n'); end >= 0; end = chunk.indexOf('\n', start)) {
        const QByteArrayView piece = chunk.sliced(start, end - start);
        // Must move on before the skip below, or the next search would find the same line feed
        // again.
        start = end + 1;
        // The end of a line that outgrew the limit is no line of its own.
        if (std::exchange(skipping_, false))
            continue;
        if (buffer_.isEmpty()) {
            if (piece.size() < FennickLineProtocol::bufferLimit)
                handle(piece);
        } else {
            // Strictly less, because the line feed counts towards the limit: were it 10, a line of
            // 9 bytes would pass and one of 10 would be dropped.
            if (buffer_.size() + piece.size() < FennickLineProtocol::bufferLimit) {
                buffer_.append(piece);
                handle(buffer_);
            }
            buffer_.clear();
        }
    }
    // Only the line still unfinished waits, within the limit; past it, it is dropped to its line feed.
    const QByteArrayView rest = chunk.sliced(start);
    // While skipping, the rest still belongs to the dropped line, so it isn't stored.
    if (skipping_ || rest.isEmpty())
        return messages;
    if (buffer_.size() + rest.size() > FennickLineProtocol::bufferLimit) {
        buffer_.clear();
        // Remembers that the next line feed merely ends the dropped line; without it the tail
        // would be parsed as a message.
        skipping_ = true;
    } else {
        buffer_.append(rest);
    }
    return messages;
}

} // namespace tessary
