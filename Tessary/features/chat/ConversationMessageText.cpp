/*
 * Scans a chat message for links with one pattern and builds from that scan the links to mark, the
 * set-up links and the vault requests; it also words message times. A match first runs on to
 * whitespace, an angle bracket or a double quote, and is then cut back from its end. The three
 * lists all start from detect and differ in their filter. Nothing is remembered between calls.
 */
#include "Tessary/features/chat/ConversationMessageText.h"

#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/SafeLink.h"
#include "TessaryCore/connectors/NativeSetupLink.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

namespace tessary {

namespace {

// Punctuation that ends a sentence rather than a link.
bool trailingPunctuation(QChar c)
{
    return QStringLiteral(".,;:!?'\"").contains(c);
}

// Walks back from the end, since dropping one character can expose another. For "x/(a))." the full
// stop goes, then one bracket because 1 opening is fewer than 2 closing; now the counts are equal
// and "x/(a)" stays.
qsizetype trimmedLength(QStringView link)
{
    qsizetype length = link.size();
    while (length > 0) {
        const QChar last = link[length - 1];
        if (trailingPunctuation(last)) {
            --length;
            continue;
        }
        // A closing bracket belongs to the link only when the link opened it.
        const auto pair = [&](QChar open) { return link.left(length).count(open) < link.left(length).count(last); };
        if ((last == u')' && pair(u'(')) || (last == u']' && pair(u'[')) || (last == u'}' && pair(u'{'))) {
            --length;
            continue;
        }
        break;
    }
    return length;
}

} // namespace

std::vector<ConversationLinkMatch> ConversationMessageText::detect(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<![\w@.])(?:[A-Za-z][A-Za-z0-9+.\-]*://|www\.)[^\s<>"]+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    std::vector<ConversationLinkMatch> matches;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype length = trimmedLength(m.capturedView());
        if (length == 0)
            continue;
        QString raw = m.captured().left(length);
        // Only the URL gains the scheme. The stored start and length still describe the text as
        // written, so here the URL string is 7 characters longer than the match.
        if (raw.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            raw.prepend(QStringLiteral("http://"));
        const QUrl url(raw, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            continue;
        matches.push_back({m.capturedStart(), length, url});
    }
    return matches;
}

std::vector<ConversationLinkMatch> ConversationMessageText::linkedText(const QString& text)
{
    std::vector<ConversationLinkMatch> safe;
    for (ConversationLinkMatch& match : detect(text)) {
        if (isSafeLink(match.url))
            safe.push_back(std::move(match));
    }
    return safe;
}

std::vector<QUrl> ConversationMessageText::setupLinkURLs(const QString& text, const QString& role)
{
    std::vector<QUrl> urls;
    if (role != u"assistant")
        return urls;
    QSet<QString> seen;
    for (const ConversationLinkMatch& match : detect(text)) {
        if (!NativeSetupLink::parse(match.url))
            continue;
        const QString key = match.url.toString(QUrl::FullyEncoded);
        if (!seen.contains(key)) {
            seen.insert(key);
            urls.push_back(match.url);
        }
    }
    return urls;
}

std::vector<NativeVaultRequestLink> ConversationMessageText::vaultRequestLinks(const QString& text, const QString& role)
{
    std::vector<NativeVaultRequestLink> links;
    if (role != u"assistant")
        return links;
    QSet<QUuid> seen;
    for (const ConversationLinkMatch& match : detect(text)) {
        const auto link = NativeVaultRequestLink::parseText(QStringView(text).mid(match.start, match.length));
        if (link && !seen.contains(link->requestID)) {
            seen.insert(link->requestID);
            links.push_back(*link);
        }
    }
    return links;
}

QUrl ConversationMessageText::vaultRequestTarget(const NativeVaultRequestLink& link)
{
    return QUrl(link.safeURL().toString(QUrl::FullyEncoded) + u'#' + link.token, QUrl::StrictMode);
}

QString ConversationMessageText::timeOfDay(const QDateTime& time)
{
    return formatDateTemplate(time, u"jm", QTimeZone::systemTimeZone());
}

QString ConversationMessageText::spokenTime(const QDateTime& time)
{
    const QLocale locale;
    // Date and time must come from the same converted moment: 23:30 UTC is 01:30 on the next day
    // at UTC+2.
    const QDateTime local = time.toTimeZone(QTimeZone::systemTimeZone());
    return locale.toString(local.date(), QLocale::LongFormat) + QStringLiteral(", ")
           + locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace tessary
