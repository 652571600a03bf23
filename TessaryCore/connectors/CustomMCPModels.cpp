/*
 * Derives display text and path ids from custom MCP records, falling back to the raw address where
 * no host can be parsed.
 */
#include "TessaryCore/connectors/CustomMCPModels.h"

#include "TessaryCore/base/UuidText.h"

#include <QUrl>

namespace tessary {

QString CustomMCPTool::label() const
{
    if (title)
        return *title;
    // Without a title, "search_web_URL" becomes "Search Web Url". Doubled underscores produce
    // empty words, which are skipped here but keep their spaces in the join.
    QStringList words = QString(name).replace(u'_', u' ').split(u' ');
    for (QString& word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(u' ');
}

QString CustomMCPConnection::host() const
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (parsed.isValid() && !parsed.host().isEmpty())
        return parsed.host();
    return url;
}

std::optional<QString> CustomMCPConnection::hostLine() const
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (parsed.isValid() && !parsed.host().isEmpty() && parsed.host() == name)
        return std::nullopt;
    return host();
}

QString customMCPPathID(const QUuid& id)
{
    return uuidLower(id);
}

} // namespace tessary
