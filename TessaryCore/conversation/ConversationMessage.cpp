/*
 * Derives what a message shows from its stored fields, leaving the message unchanged.
 * copyableText() builds on displayContent(), so text copied from a draft comes from the parts on
 * screen.
 */
#include "TessaryCore/conversation/ConversationMessage.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"

#include <QStringList>

#include <atomic>

namespace tessary {

ConversationRevision ConversationRevision::next()
{
    static std::atomic<quint64> last{0};
    // fetch_add() returns the old value, so the first revision is 1 and 0 stays free. Relaxed
    // order is enough, as only the uniqueness of the number counts.
    return {last.fetch_add(1, std::memory_order_relaxed) + 1};
}

QString ConversationMessage::displayID() const
{
    return clientTurnID ? uuidUpper(*clientTurnID) : id;
}

std::optional<ConversationSelectedContext> ConversationMessage::attachedContext() const
{
    if (context)
        return context.toOptional();
    if (localContext)
        return localContext->display();
    return std::nullopt;
}

std::vector<ConversationContent> ConversationMessage::displayContent() const
{
    if (localAttachments.empty())
        return content;
    std::vector<ConversationContent> shown;
    for (const ConversationContent& part : content)
        if (!part.isAttachment())
            shown.push_back(part);
    return shown;
}

QString ConversationMessage::copyableText() const
{
    QStringList texts;
    // displayContent() drops attachment parts only when there are local images, so they are tested
    // for again here.
    for (const ConversationContent& part : displayContent())
        if (!part.isAttachment() && !part.file && !part.text.trimmed().isEmpty())
            texts.append(part.text);
    return texts.join(QStringLiteral("\n\n"));
}

std::optional<QDateTime> ConversationMessage::timestamp() const
{
    if (!createdAt)
        return std::nullopt;
    return parseInternetDateTime(*createdAt);
}

} // namespace tessary
