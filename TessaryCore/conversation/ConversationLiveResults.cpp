/*
 * Turns the items shared in a call into a list of results that can be opened, and tracks how many
 * were seen. Each item passes through result(), which drops those without an accepted URL or with
 * a type other than link, file or image; collect() merges the rest by their encoded URL. Results
 * are added at the end or replaced in place, so the order holds from one call to the next.
 */
#include "TessaryCore/conversation/ConversationLiveResults.h"

#include "TessaryCore/base/SafeLink.h"

namespace tessary {

std::optional<QUrl> ConversationLiveResult::safeURL(const QString& text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!isSafeLink(url))
        return std::nullopt;
    return url;
}

bool ConversationLiveResult::isLinkURL(const QUrl& url)
{
    // Encoding the URL and parsing it again puts it through the same check as raw text.
    if (!safeURL(url.toString(QUrl::FullyEncoded)))
        return false;
    return url.scheme().toLower() == u"https" && url.host().toLower() == linkWalletHost;
}

namespace {

QString lastPathComponent(const QUrl& url)
{
    // Empty parts are skipped: "/a/b.png/" gives "b.png", and "/" gives an empty name.
    const QStringList pieces = url.path().split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last();
}

std::optional<ConversationLiveResult> result(const ConversationVoiceSharedItem& item)
{
    if (!item.url)
        return std::nullopt;
    const auto url = ConversationLiveResult::safeURL(*item.url);
    if (!url)
        return std::nullopt;
    if (item.type == u"link")
        return ConversationLiveResult{*url, std::nullopt};
    if (item.type != u"file" && item.type != u"image")
        return std::nullopt;
    ConversationFile file;
    file.artifactID = item.id;
    file.filename = item.filename ? *item.filename : lastPathComponent(*url);
    file.url = *item.url;
    return ConversationLiveResult{*url, std::move(file)};
}

} // namespace

bool ConversationLiveResults::collect(const std::vector<ConversationVoiceSharedItem>& sharedItems)
{
    const bool wasEmpty = items_.empty();
    for (const ConversationVoiceSharedItem& item : sharedItems) {
        auto made = result(item);
        if (!made)
            continue;
        const QString id = made->id();
        const auto existing =
            std::find_if(items_.begin(), items_.end(), [&](const ConversationLiveResult& r) { return r.id() == id; });
        if (existing == items_.end()) {
            items_.push_back(std::move(*made));
        } else if (made->file && (!existing->file || made->file->artifactID)) {
            // A link turns into the file it was; a file is replaced only by one with an id.
            *existing = std::move(*made);
        }
    }
    // Later batches leave seen_ alone and so raise unseen(): with 2 results seen and 3 new ones it
    // returns 3.
    if (!wasEmpty || items_.empty())
        return false;
    seen_ = static_cast<qsizetype>(items_.size());
    return true;
}

} // namespace tessary
