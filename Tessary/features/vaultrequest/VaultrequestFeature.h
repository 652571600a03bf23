#pragma once

#include "Tessary/features/vaultrequest/NativeVaultRequestScreen.h"
#include "Tessary/ui/kit/NativeChatLinkPreview.h"

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/vault/NativeVaultRequestLink.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace tessary {

class NativeVaultPublicClient;
class NativeVaultRequestView;

// Vault requests from the chat: the one-time form a link opens, and the previews of the chat's link cards.
namespace VaultrequestFeature {

// The form of the request; `done` closes its sheet.
QWidget* requestForm(const NativeVaultRequestLink& link, std::function<void()> done, QWidget* parent = nullptr);
// Sites' icons for the code form, read from `client` without the session.
NativeVaultRequestScreen::Icon siteIcons(NativeVaultPublicClient& client);
// The same form over `client`.
NativeVaultRequestView* requestForm(const NativeVaultRequestLink& link, NativeVaultPublicClient& client,
                                    std::function<void()> done, QWidget* parent = nullptr);
// The preview of a vault request link or a set-up link found in a message; none for any other link,
// or when it cannot be had.
QCoro::Task<std::optional<NativeChatLinkPreview>> linkPreview(QUrl url, CancellationToken cancel);

} // namespace VaultrequestFeature

} // namespace tessary
