#include "Tessary/features/vaultrequest/VaultrequestFeature.h"

#include "Tessary/api/NativeVaultPublicClient.h"
#include "Tessary/features/vaultrequest/NativeChatLinkLoader.h"
#include "Tessary/features/vaultrequest/ui/NativeVaultRequestView.h"

namespace tessary::VaultrequestFeature {

QWidget* requestForm(const NativeVaultRequestLink& link, std::function<void()> done, QWidget* parent)
{
    return new NativeVaultRequestView(link, NativeVaultPublicClient::shared(), std::move(done), parent);
}

QCoro::Task<std::optional<NativeChatLinkPreview>> linkPreview(QUrl url, CancellationToken cancel)
{
    const auto card = NativeChatLinkCard::of(url);
    if (!card)
        co_return std::nullopt;
    co_return co_await loadChatLinkPreview(NativeVaultPublicClient::shared(), *card, std::move(cancel));
}

} // namespace tessary::VaultrequestFeature
