#include "Tessary/features/money/NaturalSession.h"

#include "TessaryCore/money/NaturalMoneyStore.h"

namespace tessary {

NaturalSession::NaturalSession(std::optional<QString> token, std::optional<QUuid> userID, Services services,
                               QObject* parent)
    : MiniAppSession(std::move(token), services.onAsk, parent), userID_(std::move(userID)),
      services_(std::move(services))
{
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

QColor NaturalSession::accent() const
{
    return services_.accent ? services_.accent() : QColor(QStringLiteral("#34C759"));
}

std::shared_ptr<NaturalMoneyStore> NaturalSession::newMovement() const
{
    return NaturalMoneyStore::create(*services_.client, *services_.references, *services_.clock);
}

} // namespace tessary
