/*
 * Finds the call identifier a link stands for, asking the network only when the link itself does
 * not tell. resolve tries the full form, then the short one, whose answer callFrom judges.
 */
#include "TessaryCore/calls/PhoneCallLink.h"

#include "TessaryCore/calls/ConversationCallDestination.h"

namespace tessary::PhoneCallLink {

std::optional<QString> callFrom(const Redirect& answer, AppEnvironment environment)
{
    if (answer.status != 302 || !answer.location)
        return std::nullopt;
    const QUrl target(QString::fromUtf8(*answer.location), QUrl::StrictMode);
    if (!target.isValid())
        return std::nullopt;
    const auto destination = ConversationCallDestination::from(target, environment);
    return destination ? std::optional(destination->id) : std::nullopt;
}

// The parameters are taken by value because the coroutine may outlive the caller's own objects
// while it waits.
QCoro::Task<std::optional<QString>> resolve(QUrl link, AppEnvironment environment, Fetch fetch)
{
    if (const auto destination = ConversationCallDestination::from(link, environment))
        co_return destination->id;
    // Calling an empty std::function would throw, so a missing fetch gives none.
    if (!ConversationCallDestination::isShortLink(link, environment) || !fetch)
        co_return std::nullopt;
    const Redirect answer = co_await fetch(link);
    co_return callFrom(answer, environment);
}

} // namespace tessary::PhoneCallLink
