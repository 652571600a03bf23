/*
 * Turns a link into the service path of its card and fetches what the card shows, a title and a
 * picture. The path is built first, from either kind of link, and both requests extend that same
 * base. The loader works strictly in sequence, and every failure along the way ends in an empty
 * result, so callers have no exceptions from these requests to handle.
 */
#include "Tessary/features/vaultrequest/NativeChatLinkLoader.h"

#include "Tessary/platform/media/DecodingService.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/json/JsonCodec.h"

#include <qcoro/qcorofuture.h>

namespace tessary {

namespace {

// The preview answer: a required text "title"; other keys are ignored.
struct Preview {
    QString title;
    TESSARY_JSON_FIELDS(Preview, title)
};

} // namespace

NativeChatLinkCard NativeChatLinkCard::vault(const NativeVaultRequestLink& link)
{
    return {QStringLiteral("/api/v1/vault/requests/") + uuidLower(link.requestID), link.environment};
}

NativeChatLinkCard NativeChatLinkCard::setup(const NativeSetupLink& link)
{
    // The link's parser admits only ids that need no escaping.
    return {QStringLiteral("/api/v1/connections/setup/") + link.id, link.environment};
}

std::optional<NativeChatLinkCard> NativeChatLinkCard::of(const QUrl& url)
{
    if (const auto vaultLink = NativeVaultRequestLink::parse(url))
        return vault(*vaultLink);
    if (const auto setupLink = NativeSetupLink::parse(url))
        return setup(*setupLink);
    return std::nullopt;
}

// The card is taken by value and lives in the coroutine, but the client is a reference and must
// outlast the whole load.
QCoro::Task<std::optional<NativeChatLinkPreview>> loadChatLinkPreview(NativeVaultPublicClient& client,
                                                                      NativeChatLinkCard card, CancellationToken cancel)
{
    NativeChatLinkPreview preview;
    QByteArray picture;
    try {
        const QByteArray record =
            co_await client.request(card.basePath + QStringLiteral("/preview"), card.environment, std::nullopt,
                                    NativeVaultPublicClient::maximumRecordBytes, cancel);
        // Decoding the title first means a bad record ends the load before the picture is
        // requested.
        preview.title = json::decode<Preview>(record).title;
        picture = co_await client.request(card.basePath + QStringLiteral("/image.png"), card.environment, std::nullopt,
                                          NativeVaultPublicClient::maximumPictureBytes, cancel);
    } catch (...) {
        co_return std::nullopt;
    }
    if (cancel.isCancelled())
        co_return std::nullopt;
    const Picture decoded =
        co_await DecodingService::shared().decode(std::move(picture), PicturePurpose::preview, QSize(1120, 1120));
    // Checked again because a cancel can arrive while the picture is being decoded; the finished
    // image is then dropped, title included.
    if (!decoded.ok() || cancel.isCancelled())
        co_return std::nullopt;
    preview.image = decoded.image;
    co_return preview;
}

} // namespace tessary
