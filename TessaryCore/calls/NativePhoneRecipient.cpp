/*
 * Checks a typed phone number, brings it to one canonical form and wraps it in a hand-off for the
 * chat. handoff goes through normalized first, so a refused text never yields a hand-off.
 */
#include "TessaryCore/calls/NativePhoneRecipient.h"

#include <QRegularExpression>
#include <QUuid>

namespace tessary::NativePhoneRecipient {

namespace {

// The pattern must cover the whole text; without anchoring, ten digits inside a longer number
// would match too.
bool matches(const char* pattern, const QString& text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QLatin1StringView(pattern))).match(text).hasMatch();
}

} // namespace

std::optional<QString> normalized(const QString& text)
{
    static const QString accepted = QStringLiteral("+0123456789 ().-");
    static const QString separators = QStringLiteral(" ().-");
    QString candidate;
    candidate.reserve(text.size());
    // Every accepted character is one code unit, so a combining mark or any other character
    // that would join it into a longer user-perceived character is refused here too.
    for (const QChar c : text) {
        if (!accepted.contains(c))
            return std::nullopt;
        if (!separators.contains(c))
            candidate.append(c);
    }
    // "(212) 555-0100" arrives here as "2125550100" and becomes "+12125550100". Other lengths get
    // no prefix, so "442071234567" without its "+" fails the last check, as does a "+" in the
    // middle.
    if (matches("[0-9]{10}", candidate))
        candidate.prepend(QStringLiteral("+1"));
    else if (matches("1[0-9]{10}", candidate))
        candidate.prepend(u'+');
    if (!matches("\\+[1-9][0-9]{6,14}", candidate))
        return std::nullopt;
    return candidate;
}

std::optional<QuibbHandoff> handoff(const QString& text)
{
    const auto number = normalized(text);
    if (!number)
        return std::nullopt;
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::phoneRecipient;
    source.number = QuibbSourceReference::Number::phone(*number);
    QuibbHandoff result;
    // A fresh identifier each time, so two hand-offs of the same number stay distinct.
    result.id = QUuid::createUuid();
    result.question = QString();
    result.title = *number;
    result.source = source;
    result.behavior = QuibbHandoff::Behavior::attachToDraft;
    return result;
}

} // namespace tessary::NativePhoneRecipient
