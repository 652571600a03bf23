#pragma once

#include "TessaryCore/conversation/ConversationFile.h"
#include "TessaryCore/conversation/ConversationVoiceSharedItem.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <algorithm>

#include <optional>
#include <vector>

namespace tessary {

// One link, image or file shared during a live voice conversation or call.
struct ConversationLiveResult {
    QUrl url;
    std::optional<ConversationFile> file; // absent for a plain link

    QString id() const { return url.toString(QUrl::FullyEncoded); }

    bool operator==(const ConversationLiveResult&) const = default;

    // The Link wallet's web application; its links open apart from other results.
    static constexpr QStringView linkWalletHost = u"link.tessary.app";

    // The URL of `text` when it parses and is safe to open.
    static std::optional<QUrl> safeURL(const QString& text);
    // A safe https link on the Link wallet's host (plain http is refused).
    static bool isLinkURL(const QUrl& url);
};

// The strip of results of one call, with its folded state and seen count.
class ConversationLiveResults {
public:
    explicit ConversationLiveResults(bool collapsed) : collapsed(collapsed) { }

    const std::vector<ConversationLiveResult>& items() const { return items_; }
    qsizetype seen() const { return seen_; }
    bool collapsed = false;

    bool visible() const { return !items_.empty() && !collapsed; }
    qsizetype unseen() const { return std::max<qsizetype>(static_cast<qsizetype>(items_.size()) - seen_, 0); }

    // Merges the call's shared items as they now stand. True only when this call
    // brought the first results; that first batch counts as seen.
    bool collect(const std::vector<ConversationVoiceSharedItem>& sharedItems);
    void acknowledge() { seen_ = static_cast<qsizetype>(items_.size()); }

private:
    std::vector<ConversationLiveResult> items_;
    qsizetype seen_ = 0;
};

} // namespace tessary
