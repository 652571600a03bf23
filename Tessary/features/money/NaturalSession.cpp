#include "Tessary/features/money/NaturalSession.h"

namespace tessary {

NaturalSession::NaturalSession(std::optional<QString> token, std::optional<QUuid> userID, Services services,
                               QObject* parent)
    : QObject(parent), token_(std::move(token)), userID_(std::move(userID)), services_(std::move(services))
{
}

void NaturalSession::setToken(std::optional<QString> token)
{
    if (token == token_)
        return;
    token_ = std::move(token);
    emit tokenChanged();
}

void NaturalSession::setUserID(std::optional<QUuid> userID)
{
    if (userID == userID_)
        return;
    userID_ = std::move(userID);
    emit userChanged();
}

void NaturalSession::setScenePhase(ScenePhase phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    emit scenePhaseChanged();
}

void NaturalSession::ask(const QuibbHandoff& handoff) const
{
    if (services_.onAsk)
        services_.onAsk(handoff);
}

QColor NaturalSession::accent() const
{
    return services_.accent ? services_.accent() : QColor(QStringLiteral("#34C759"));
}

QString NaturalSession::assistantName() const
{
    return services_.assistantName ? services_.assistantName() : QStringLiteral("Quibb");
}

} // namespace tessary
