#pragma once

#include "Tessary/api/NativeVaultPublicClient.h"
#include "Tessary/ui/kit/NativeChatLinkPreview.h"

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/connectors/NativeSetupLink.h"
#include "TessaryCore/net/AppEnvironment.h"
#include "TessaryCore/vault/NativeVaultRequestLink.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tessary {

// Where a chat card's preview and picture are: the request's (without its token) or the set-up's.
struct NativeChatLinkCard {
    QString basePath; // "/api/v1/vault/requests/<id>" or "/api/v1/connections/setup/<id>"
    AppEnvironment environment = AppEnvironment::production;

    static NativeChatLinkCard vault(const NativeVaultRequestLink& link);
    static NativeChatLinkCard setup(const NativeSetupLink& link);
    // The card of a link found in a message: a vault request, else a set-up link.
    static std::optional<NativeChatLinkCard> of(const QUrl& url);
};

// Fetches a card's preview record, then its picture, and decodes the picture off the window's
// thread. Any failure, a preview without a text "title", bytes that are no picture, or a cancel
// before both answers are in gives none.
QCoro::Task<std::optional<NativeChatLinkPreview>>
loadChatLinkPreview(NativeVaultPublicClient& client, NativeChatLinkCard card, CancellationToken cancel);

} // namespace tessary
