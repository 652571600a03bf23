/*
 * Produces one of two disjoint maps, the lone signedOut marker or the four signed-in entries,
 * never a mix. The check that chooses between them also guarantees that token and userID hold
 * values before they are dereferenced.
 */
#include "TessaryCore/voice/WatchCompanionContext.h"

#include "TessaryCore/base/UuidText.h"

namespace tessary {

std::map<QString, QString> watchCompanionContext(bool hasCompletedOnboarding, const std::optional<QString>& token,
                                                 const std::optional<QUuid>& userID, const QString& baseURL,
                                                 const QString& assistantName)
{
    if (!hasCompletedOnboarding || !token || !userID)
        return {{QStringLiteral("signedOut"), QStringLiteral("true")}};
    return {{QStringLiteral("token"), *token},
            {QStringLiteral("userID"), uuidUpper(*userID)},
            {QStringLiteral("baseURL"), baseURL},
            {QStringLiteral("name"), assistantName}};
}

} // namespace tessary
