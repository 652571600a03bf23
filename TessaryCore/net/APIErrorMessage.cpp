/*
 * Turns an error description into a sentence for the screen: text without the HTTP prefix passes
 * unchanged, while an HTTP failure shows the detail of its JSON body or a fixed fallback.
 */
#include "TessaryCore/net/APIErrorMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>

namespace tessary {

QString APIErrorMessage::text(const QString& description)
{
    static const QString fallback = QStringLiteral("Something went wrong. Please try again.");
    if (!description.startsWith(QStringLiteral("HTTP ")))
        return description;
    const qsizetype colon = description.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return fallback;
    QJsonParseError error{};
    // For HTTP 500: {"detail":"Busy"} the colon is at index 8, parsing starts at 9 and Busy is
    // shown; the JSON parser skips the leading space.
    const QJsonDocument doc = QJsonDocument::fromJson(description.mid(colon + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fallback;
    const QJsonValue detail = doc.object().value(QStringLiteral("detail"));
    if (!detail.isString() || detail.toString().trimmed().isEmpty())
        return fallback;
    return shortened(detail.toString());
}

QString APIErrorMessage::shortened(const QString& text)
{
    if (text.size() <= maxShownCharacters)
        return text;
    // Cut where a character the user sees ends, never inside one.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // If a surrogate pair fills units 279 and 280, position 280 splits it and the cut moves back
    // to 279.
    graphemes.setPosition(maxShownCharacters);
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return text.left(std::max<qsizetype>(graphemes.position(), 0)).trimmed() + QChar(0x2026);
}

} // namespace tessary
