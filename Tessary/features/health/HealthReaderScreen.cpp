/*
 * Reads the account's Health status and keeps it together with the token it was read for, an error
 * text and a refresh count. A keyed read clears the status first, while a repeated read keeps it
 * showing and afterwards raises the count that the tabs carry in their keys. When a sync engine is
 * present, its connecting or disconnecting also reads the status again.
 */
#include "Tessary/features/health/HealthReaderScreen.h"

#include "Tessary/features/health/HealthFailure.h"
#include "Tessary/features/health/ui/NativeHealthReaderView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/health/AppleHealthSync.h"
#include "TessaryCore/net/NativeHealthClient.h"

namespace tessary {

HealthReaderScreen::HealthReaderScreen(HealthServices services, QObject* parent)
    : MiniAppScreen(parent), services_(std::move(services))
{
    if (services_.engine) {
        auto connectedNow = [this] {
            const auto& status = services_.engine->status();
            // An engine without a status yet counts as not connected.
            return status && status->connected;
        };
        // Recorded before listening, so that only a real flip reads the status again; other engine
        // changes pass without a request.
        engineConnected_ = connectedNow();
        connect(services_.engine, &AppleHealthSync::changed, this, [this, connectedNow] {
            const bool now = connectedNow();
            if (now != engineConnected_) {
                engineConnected_ = now;
                retry();
            }
        });
    }
}

NativeHealthReaderView* HealthReaderScreen::page(HealthServices services, QWidget* parent)
{
    return pageOf<NativeHealthReaderView>(new HealthReaderScreen(std::move(services)), parent);
}

MiniAppPageStack* HealthReaderScreen::app(HealthServices services, QWidget* parent)
{
    return new MiniAppPageStack(page(std::move(services)), QStringLiteral("Health"), parent);
}

void HealthReaderScreen::read(bool again, CancellationToken cancel)
{
    if (again) {
        reloadAll();
        return;
    }
    // Another account's status is never shown under this one.
    status_.reset();
    emit changed();
    loadStatus(std::move(cancel));
}

QCoro::Task<> HealthReaderScreen::loadStatus(CancellationToken cancel)
{
    // Captured once, so the owner stored with the answer is the account that was asked for, even
    // if the token moves during the request. Without a token the owner is empty and hasRead stays
    // false.
    const std::optional<QString> token = services_.token();
    auto request = services_.client->status(token.value_or(QString()));
    auto apply = [this, token](NativeHealthStatus& status) {
        status_ = std::move(status);
        loadedStatusOwner_ = token;
        error_.reset();
    };
    // The wording depends on whether a status is still held. Returning nothing leaves the message
    // to error_, which stays until a read succeeds.
    auto fail = [this](const std::exception_ptr&) -> std::optional<QString> {
        error_ = healthStatusFailure.text(bool(status_));
        return std::nullopt;
    };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

QCoro::Task<> HealthReaderScreen::reloadAll()
{
    auto loading = loadStatus({});
    // The screen can be destroyed during the wait, so the owner is checked before any member is
    // touched.
    const auto loaded = co_await guardedAwait(this, std::move(loading));
    if (!loaded.ownerAlive())
        co_return;
    // Raised once the status read has ended, whether it succeeded or failed.
    ++refresh_;
    emit changed();
}

} // namespace tessary
