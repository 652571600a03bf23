#pragma once

#include "TessaryCore/vault/NativeVaultRequestLink.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <vector>

namespace tessary {

// A link found in a message's text: its place (UTF-16 units) and where it goes.
struct ConversationLinkMatch {
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl url;

    bool operator==(const ConversationLinkMatch&) const = default;
};

// What a message's text offers beyond its words: tappable safe links, cards for connector set-up
// links and vault requests in the assistant's replies, and the time of day under the bubble.
struct ConversationMessageText {
    // Every link the detector finds: URLs with a scheme and "www." addresses (read as http).
    static std::vector<ConversationLinkMatch> detect(const QString& text);
    // The links that are marked and open: the safe ones.
    static std::vector<ConversationLinkMatch> linkedText(const QString& text);
    // Distinct set-up links in order of appearance; none unless the role is exactly "assistant".
    static std::vector<QUrl> setupLinkURLs(const QString& text, const QString& role);
    // Distinct vault requests (by request id) in order; none unless the role is exactly "assistant".
    static std::vector<NativeVaultRequestLink> vaultRequestLinks(const QString& text, const QString& role);
    // Where a vault request card opens: the request's page with "#" and the token.
    static QUrl vaultRequestTarget(const NativeVaultRequestLink& link);

    // "3:07 PM": hour and minute in the locale's form.
    static QString timeOfDay(const QDateTime& time);
    // The same moment spelled out for assistive technologies.
    static QString spokenTime(const QDateTime& time);
};

} // namespace tessary
