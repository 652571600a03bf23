/*
 * Holds what the Natural screens share and starts movement stores on it. A movement is created,
 * then bound to the user, then checked; each check takes the token held at that moment, so a token
 * change in between is respected.
 */
#include "Tessary/features/money/NaturalSession.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/money/NaturalMoneyStore.h"
#include "TessaryCore/net/AppEnvironment.h"

namespace tessary {

NaturalSession::NaturalSession(std::optional<QString> token, std::optional<QUuid> userID, Services services,
                               QObject* parent)
    : MiniAppSession(std::move(token), services.onAsk, parent), userID_(std::move(userID)),
      services_(std::move(services))
{
}

void NaturalSession::setUserID(std::optional<QUuid> userID)
{
    // An unchanged value emits nothing, so listeners do not react to a repeated sign-in state.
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
    // The client, references and clock are dereferenced, so all three must be set before a
    // movement is made.
    return NaturalMoneyStore::create(*services_.client, *services_.references, *services_.clock);
}

bool NaturalSession::bindMovement(NaturalMoneyStore& movement) const
{
    // On false the movement is left unbound, and the caller must not treat it as tied to a user.
    if (!userID_ || !token())
        return false;
    // The reference is kept for the production backend's address, whichever backend answers.
    movement.bind(uuidUpper(*userID_), AppEnvironment(AppEnvironment::production).baseURL().toString());
    return true;
}

QCoro::Task<> NaturalSession::checkMovement(std::shared_ptr<NaturalMoneyStore> movement) const
{
    if (const auto now = token())
        co_await movement->checkStatus(*now);
}

QCoro::Task<> NaturalSession::checkSavedMovement(std::shared_ptr<NaturalMoneyStore> movement, const QObject* sheet,
                                                 std::function<void()> checked) const
{
    auto check = checkMovement(std::move(movement));
    // The wait is tied to `sheet`: without an answer `checked` is not called, so it may use the
    // sheet's widgets.
    auto answer = co_await guardedAwait(sheet, std::move(check));
    if (answer)
        checked();
}

} // namespace tessary
