#include "TessaryCore/conversation/ConversationMessage.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/UuidText.h"

#include <QStringList>

namespace tessary {

QString ConversationMessage::displayID() const
{
    return clientTurnID ? uuidUpper(*clientTurnID) : id;
}

std::optional<ConversationSelectedContext> ConversationMessage::attachedContext() const
{
    if (context)
        return context;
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
