/*
 * Connects the vault request form and the chat link preview to the public client. Forms get the
 * client as two callbacks, one for sending and one for icons, so the screen does not depend on it
 * directly.
 */
#include "Tessary/features/vaultrequest/VaultrequestFeature.h"

#include "Tessary/api/NativeVaultPublicClient.h"
#include "Tessary/features/vaultrequest/NativeChatLinkLoader.h"
#include "Tessary/features/vaultrequest/ui/NativeVaultRequestView.h"

namespace tessary::VaultrequestFeature {

QWidget* requestForm(const NativeVaultRequestLink& link, std::function<void()> done, QWidget* parent)
{
    return requestForm(link, NativeVaultPublicClient::shared(), std::move(done), parent);
}

// The callback holds a reference, so the client must outlive every form using it. Icons share the
// size limit of records.
NativeVaultRequestScreen::Icon siteIcons(NativeVaultPublicClient& client)
{
    return [&client](QString path, AppEnvironment environment, CancellationToken cancel) {
        return client.request(std::move(path), environment, std::nullopt, NativeVaultPublicClient::maximumRecordBytes,
                              std::move(cancel));
    };
}

NativeVaultRequestView* requestForm(const NativeVaultRequestLink& link, NativeVaultPublicClient& client,
                                    std::function<void()> done, QWidget* parent)
{
    // The screen is made without a parent and handed straight to the view; no pointer is kept
    // here.
    auto* screen = new NativeVaultRequestScreen(
        link,
        [&client](NativeVaultRequestLink l, std::optional<QString> title, std::vector<NativeVaultField> values,
                  CancellationToken cancel) {
            return client.send(std::move(l), std::move(title), std::move(values), cancel);
        },
        siteIcons(client));
    return new NativeVaultRequestView(screen, std::move(done), parent);
}

// A link of neither kind ends here without a request.
QCoro::Task<std::optional<NativeChatLinkPreview>> linkPreview(QUrl url, CancellationToken cancel)
{
    const auto card = NativeChatLinkCard::of(url);
    if (!card)
        co_return std::nullopt;
    co_return co_await loadChatLinkPreview(NativeVaultPublicClient::shared(), *card, std::move(cancel));
}

} // namespace tessary::VaultrequestFeature
