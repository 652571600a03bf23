/*
 * Keeps one stored push binding in step with the session, and decides how notifications are shown
 * and whether a tapped link is opened. refreshPushRegistration queues passes that
 * runReconciliations works off one at a time; a pass compares session and binding, then registers,
 * or deletes the old device first. The session can change and the delegate can be destroyed during
 * a co_await, so the code reads the session again and checks a QPointer afterwards. Notifications
 * with a link are matched against the same binding through acceptsRecipient.
 */
#include "Tessary/app/AppDelegate.h"

#include "Tessary/app/AppLog.h"
#include "Tessary/app/DesktopAppUpdater.h"
#include "Tessary/platform/KeychainStore.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/navigation/DeepLinkRouter.h"

#include <QPointer>

namespace tessary {

namespace {
const QString kFailureLine = QStringLiteral("[AppDelegate] Push registration reconciliation failed");
}

AppDelegate::AppDelegate(AppDelegateSession session, AppDelegateServices services, QObject* parent)
    : QObject(parent), session_(std::move(session)), services_(std::move(services))
{
}

std::optional<QString>& AppDelegate::apnsToken()
{
    // Held per process, not per delegate: two delegates share it, and it starts unset at each
    // launch.
    static std::optional<QString> token;
    return token;
}

QString AppDelegate::formatDeviceToken(const QByteArray& bytes)
{
    // Two lower-case hex digits a byte: the bytes 0A FF give "0aff".
    return QString::fromLatin1(bytes.toHex());
}

void AppDelegate::finishLaunching()
{
    DesktopAppUpdater::shared().start();
    // Linux has no push service: notifications are never authorised for remote delivery,
    // so no registration is requested here.
}

void AppDelegate::didRegisterForRemoteNotifications(const QByteArray& deviceToken)
{
    // Stored before the refresh, which may run straight into registerBinding, and that returns at
    // once without a device token.
    apnsToken() = formatDeviceToken(deviceToken);
    refreshPushRegistration();
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const QString& description)
{
    qCInfo(lcApp).noquote() << QStringLiteral("[AppDelegate] APNs registration failed: ") + description;
}

QString AppDelegate::bindingAccount() const
{
    return KeychainStore::pushBindingKey(services_.productionBaseURL);
}

QCoro::Task<std::optional<AppDelegate::Binding>> AppDelegate::loadBinding() const
{
    if (!services_.readSecret)
        co_return std::nullopt;
    const auto text = co_await services_.readSecret(bindingAccount());
    if (!text)
        co_return std::nullopt;
    // Text that does not decode counts as no binding, so the next pass registers afresh and saves
    // over it.
    try {
        co_return json::decode<Binding>(text->toUtf8());
    } catch (const json::DecodeError&) {
        co_return std::nullopt;
    }
}

void AppDelegate::saveBinding(const std::optional<Binding>& binding)
{
    if (!binding) {
        if (services_.deleteSecret)
            services_.deleteSecret(bindingAccount());
        return;
    }
    if (services_.writeSecret)
        services_.writeSecret(bindingAccount(), QString::fromUtf8(json::encodeBytes(*binding)));
}

void AppDelegate::refreshPushRegistration()
{
    // Counted before the check: a call during a running pass just leaves work for the loop. Three
    // such calls make three more passes.
    ++queued_;
    if (!running_)
        runReconciliations();
}

QCoro::Task<> AppDelegate::runReconciliations()
{
    QPointer<AppDelegate> self(this);
    // Set before the first co_await, so a refresh during a suspension queues instead of starting a
    // second loop.
    running_ = true;
    while (self && queued_ > 0) {
        --queued_;
        co_await reconcile();
    }
    if (self) {
        running_ = false;
        emit reconciliationFinished();
    }
}

QCoro::Task<> AppDelegate::reconcile()
{
    QPointer<AppDelegate> self(this);
    const auto snapshot = session_.read ? session_.read() : std::nullopt;
    const std::optional<QString> token = snapshot ? snapshot->token : std::nullopt;
    const std::optional<QUuid> userID = snapshot ? snapshot->userID : std::nullopt;
    const auto stored = co_await loadBinding();
    if (!self)
        co_return;

    if (!stored) {
        if (token)
            co_await registerBinding(token, userID);
        co_return;
    }
    // Both tokens have to match. If this process has no device token, the binding counts as stale
    // and goes through the delete below.
    if (token && stored->token == *token && apnsToken() && stored->apnsToken == *apnsToken()) {
        co_await registerBinding(token, userID);
        co_return;
    }

    // For the same user the session's token is preferred, as the stored one may have been
    // replaced; for another user, or signed out, the stored token is the one that belongs to the
    // binding.
    const QString bearer = (stored->userID == userID && token) ? *token : stored->token;
    const auto result = co_await services_.deleteDevice(QStringLiteral("devices/") + uuidUpper(stored->id), bearer);
    if (!self)
        co_return;
    switch (result) {
    case AppDelegateServices::DeleteResult::ok:
        // Removed before registering, so registerBinding does not hand over the key of a deleted
        // device.
        saveBinding(std::nullopt);
        if (services_.removeAllDeliveredNotifications)
            services_.removeAllDeliveredNotifications();
        if (token)
            co_await registerBinding(token, userID);
        co_return;
    case AppDelegateServices::DeleteResult::unauthorized:
        // The binding stays stored here: signed in, registerBinding sends its key as the previous
        // one and overwrites it on success; signed out, it waits for a later pass.
        if (!token) {
            qCInfo(lcApp).noquote() << kFailureLine;
            co_return;
        }
        if (services_.removeAllDeliveredNotifications)
            services_.removeAllDeliveredNotifications();
        co_await registerBinding(token, userID);
        co_return;
    // The binding is kept, so a later refresh tries the delete again.
    case AppDelegateServices::DeleteResult::failed: qCInfo(lcApp).noquote() << kFailureLine; co_return;
    }
}

QCoro::Task<> AppDelegate::registerBinding(std::optional<QString> token, std::optional<QUuid> userID)
{
    QPointer<AppDelegate> self(this);
    if (!userID || !apnsToken())
        co_return;
    // The caller may have waited for a delete since it read the token; if the session's token has
    // changed, nothing is registered for the old one.
    const auto now = session_.read ? session_.read() : std::nullopt;
    if (!now || !now->token || now->token != token)
        co_return;
    const auto stored = co_await loadBinding();
    if (!self)
        co_return;
    const std::optional<QString> previous = stored ? std::optional<QString>(stored->bindingKey) : std::nullopt;
    // Copied before the await, so the saved binding names the token the backend was given even if
    // apnsToken() changes meanwhile.
    const QString sentApns = *apnsToken();
    const auto response = co_await services_.registerDevice(previous, sentApns, *token);
    if (!self)
        co_return;
    if (!response) {
        qCInfo(lcApp).noquote() << kFailureLine;
        co_return;
    }
    // Saved even if the session changed during the request: the device is registered now, and a
    // later pass needs its id and token to delete it.
    saveBinding(Binding{response->id, *userID, *token, sentApns, response->binding_key});
    const auto after = session_.read ? session_.read() : std::nullopt;
    // This runs inside a pass, so the refresh only queues one more, which finds the new binding
    // out of step with the session.
    if (!after || !after->token || after->token != token)
        refreshPushRegistration();
}

QCoro::Task<bool> AppDelegate::acceptsRecipient(QuibbPushRecipient recipient) const
{
    const auto stored = co_await loadBinding();
    // The session as it is once the binding is known.
    const auto snapshot = session_.read ? session_.read() : std::nullopt;
    const std::optional<QUuid> userID = snapshot ? snapshot->userID : std::nullopt;
    const std::optional<QUuid> bindingUser = stored ? std::optional<QUuid>(stored->userID) : std::nullopt;
    // A binding left by another user makes this false even when a token is present.
    const bool current = snapshot && snapshot->token && bindingUser == userID;
    co_return recipient.matches(userID, stored ? std::optional<QUuid>(stored->id) : std::nullopt, current);
}

std::optional<QUrl> AppDelegate::linkIn(const QJsonObject& userInfo)
{
    const QJsonValue v = userInfo.value(QStringLiteral("deep_link_url"));
    if (!v.isString())
        return std::nullopt;
    // A notification's link is from outside like any other: a call starts only from its exact link.
    return DeepLinkRouter::outsideLink(v.toString());
}

QCoro::Task<AppDelegate::Presentation> AppDelegate::willPresent(QJsonObject userInfo)
{
    const QuibbPushRecipient recipient(userInfo);
    const auto link = linkIn(userInfo);
    // Without a link the answer comes at once, with no look at the binding: a reply stays silent,
    // anything else is shown.
    if (!link)
        co_return recipient.isReply ? Presentation::none : Presentation::bannerListSound;
    QPointer<const AppDelegate> alive(this);
    const bool accepted = co_await acceptsRecipient(recipient);
    if (!alive || !accepted)
        co_return Presentation::none;
    const auto target = services_.chatTarget ? services_.chatTarget(*link) : std::nullopt;
    if (!target)
        co_return Presentation::bannerListSound;
    const auto snapshot = session_.read ? session_.read() : std::nullopt;
    if (!snapshot)
        co_return Presentation::bannerListSound;
    // Both sides are optional ids, so a link to the main chat, an empty id, matches an empty
    // selectedChatID.
    const bool selected = *target == snapshot->selectedChatID;
    if (selected && session_.reloadConversation)
        session_.reloadConversation();
    // Selected but hidden gives a reload and a banner; selected and visible gives just the reload.
    co_return (snapshot->isConversationVisible && selected) ? Presentation::none : Presentation::bannerListSound;
}

void AppDelegate::didReceive(const QJsonObject& userInfo)
{
    const QuibbPushRecipient recipient(userInfo);
    const auto link = linkIn(userInfo);
    if (!link)
        return;
    QPointer<AppDelegate> self(this);
    const QUrl url = *link;
    // Queued, so the link is handled from the event loop after didReceive has returned to its
    // caller.
    QMetaObject::invokeMethod(
        this,
        [self, recipient, url] {
            if (!self)
                return;
            // The values are parameters, not captures: parameters are copied into the coroutine
            // frame, while captures would die with the temporary closure at the first suspension.
            [](QPointer<AppDelegate> self, QuibbPushRecipient recipient, QUrl url) -> QCoro::Task<> {
                const bool accepted = co_await self->acceptsRecipient(recipient);
                if (self && accepted && self->session_.handleIncomingURL)
                    self->session_.handleIncomingURL(url);
            }(self, recipient, url);
        },
        Qt::QueuedConnection);
}

} // namespace tessary
