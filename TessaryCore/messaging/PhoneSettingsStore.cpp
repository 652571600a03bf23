/*
 * Loads one account's assistant number for a settings section and carries out a confirmed enable,
 * disable or release of it. start() and tokenChanged() lead to runKeyed(), which ties a load to
 * the session token and a poll to the texting readiness; a load that was not stale calls
 * runKeyed() again, so a new readiness brings a new poll. A change passes from askToggle() or
 * askRelease() through confirm() to perform(), which sends it, reads the number back and only then
 * ends busy.
 */
#include "TessaryCore/messaging/PhoneSettingsStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/messaging/ActivationPoll.h"
#include "TessaryCore/messaging/NativeSMSNumberStore.h"
#include "TessaryCore/net/AssistantNumberClient.h"

namespace tessary {

PhoneSettingsStore::PhoneSettingsStore(Services services, QObject* parent)
    : ChangeNotifier(parent), services_(std::move(services))
{
    // The member is used here because the parameter was moved from in the initialiser list.
    read_.account(services_.tokens);
}

PhoneSettingsStore::~PhoneSettingsStore()
{
    stop();
}

bool PhoneSettingsStore::hidden() const
{
    // False until a summary is loaded, which lets runKeyed() reach the first load. Once true,
    // runKeyed() returns before it moves either key.
    return summary_ && !summary_->available && !summary_->number;
}

bool PhoneSettingsStore::showsRefreshTexting() const
{
    return summary_ && isConnected(summary_->status) && !readinessEnabled();
}

bool PhoneSettingsStore::togglesToDisable() const
{
    // A pending disable still counts as something to disable, so askToggle() offers the same step
    // that pendingLine() asks the user to try again.
    return summary_ && (isConnected(summary_->status) || summary_->status == QLatin1String("disable_pending"));
}

std::optional<QString> PhoneSettingsStore::pendingLine() const
{
    if (!summary_)
        return std::nullopt;
    if (summary_->status == QLatin1String("provisioning_unknown"))
        return QStringLiteral("We couldn’t confirm activation. Contact support before trying again.");
    if (summary_->status == QLatin1String("release_pending"))
        return QStringLiteral("Release is pending. Try Release again to finish.");
    if (summary_->status == QLatin1String("disable_pending"))
        return QStringLiteral("Disabling incoming calls is pending. Try Disable again.");
    return std::nullopt;
}

PhoneSettingsStore::Confirmation PhoneSettingsStore::confirmation() const
{
    if (action_ == QLatin1String("release"))
        return {QStringLiteral("Release your number?"), QStringLiteral("Release permanently"), true,
                QStringLiteral("You will permanently lose ") + formatUSPhone(releaseNumber_)
                    + QStringLiteral(". Saved texts and calls remain. A future activation assigns a new number.")};
    if (action_ == QLatin1String("disable"))
        return {QStringLiteral("Disable your number?"), QStringLiteral("Disable"), false,
                QStringLiteral("Texting and calls will be disabled. Your number and saved messages remain.")};
    // Every other state ends here, including no open action at all.
    return {QStringLiteral("Activate your number?"), QStringLiteral("Activate"), false,
            QStringLiteral(
                "Tessary provides this number at no additional charge. Texts are sent only after you approve them.")};
}

void PhoneSettingsStore::start()
{
    started_ = true;
    runKeyed();
}

void PhoneSettingsStore::stop()
{
    // Cleared so that a load finishing later cannot start the tasks again through runKeyed().
    started_ = false;
    session_.stop();
    poll_.stop();
}

void PhoneSettingsStore::tokenChanged()
{
    runKeyed();
}

void PhoneSettingsStore::runKeyed()
{
    if (!started_ || hidden())
        return;
    // A missing token gets a key of its own, so signing out also restarts the session. QCoro tasks
    // start at once, so sessionTask() has already emptied summary_ when the readiness is read
    // below.
    if (session_.moveTo(services_.tokens().value_or(QStringLiteral("\u0001none"))))
        sessionTask(session_.token());
    // No summary and a summary without readiness give different keys, so the first loaded summary
    // moves the poll key even when it carries no readiness.
    const QString readiness =
        summary_ ? summary_->smsReadiness.value_or(QStringLiteral("\u0001none")) : QStringLiteral("\u0001absent");
    // Started for whatever readiness was reached; the first predicate tells whether texting is
    // still activating. The second holds the poll back during a change and while a confirmation is
    // open, because load() would close it. Without a phase source the scene counts as active.
    if (poll_.moveTo(readiness)) {
        // The poll asks these only while this model lives (it is the poll's owner).
        ActivationPoll poll{
            *services_.clock,
            services_.tokens,
            [this] { return summary_ && summary_->smsReadiness == QLatin1String("activating"); },
            [this] { return (!services_.phase || services_.phase() == ScenePhase::active) && !busy_ && !action_; },
            [this](std::optional<QString>) -> QCoro::Task<> { co_await load(); },
        };
        poll.run(this, poll_.token());
    }
}

QCoro::Task<> PhoneSettingsStore::sessionTask(CancellationToken cancel)
{
    // Emptied before the request so that the last account's number and error are not shown while
    // the new one loads.
    summary_.reset();
    summaryAccount_.reset();
    error_.reset();
    emit changed();
    co_await load(std::move(cancel));
}

QCoro::Task<> PhoneSettingsStore::load(CancellationToken cancel)
{
    // Any read closes an open confirmation, even when there is no token and no request follows.
    if (action_) {
        action_.reset();
        emit changed();
    }
    const std::optional<QString> token = services_.tokens();
    if (!token)
        co_return;
    auto pending = services_.numbers->assistantNumber(*token);
    const auto outcome = co_await read_.run(
        std::move(pending), std::move(cancel),
        [&](AssistantNumber& number) {
            summary_ = std::move(number);
            // The token the request was sent under, not the one current when the answer comes;
            // perform() compares it with the current token.
            summaryAccount_ = token;
        },
        [this](const std::exception_ptr&) {
            // Only the message is set: the last loaded summary_ stays on show.
            error_ = QString::fromLatin1(loadFailedText);
            return std::optional<QString>();
        });
    // With the same token and readiness this starts nothing new; after an activation has moved the
    // readiness on, it replaces the poll.
    if (outcome != StoreRead::Outcome::stale)
        runKeyed();
}

QCoro::Task<> PhoneSettingsStore::refreshStatus()
{
    error_.reset();
    emit changed();
    co_await load();
}

void PhoneSettingsStore::askToggle()
{
    // hasNumber() has to come first, since it proves that summary_ may be dereferenced.
    if (!hasNumber() || !summary_->canEnable() || busy_)
        return;
    action_ = togglesToDisable() ? QStringLiteral("disable") : QStringLiteral("enable");
    emit changed();
}

void PhoneSettingsStore::askRelease()
{
    if (!hasNumber() || busy_)
        return;
    // Copied so that the number named in the confirmation is the one perform() releases, even if
    // summary_ is replaced in between.
    releaseNumber_ = *summary_->number;
    action_ = QStringLiteral("release");
    emit changed();
}

void PhoneSettingsStore::dismissConfirmation()
{
    if (!action_)
        return;
    action_.reset();
    emit changed();
}

void PhoneSettingsStore::confirm()
{
    // Taken out before the signal, so listeners see the confirmation closed and a second confirm()
    // finds nothing to perform.
    const std::optional<QString> chosen = std::exchange(action_, std::nullopt);
    emit changed();
    if (chosen)
        perform(*chosen);
}

QCoro::Task<> PhoneSettingsStore::perform(QString action)
{
    if (busy_)
        co_return;
    const std::optional<QString> token = services_.tokens();
    // A change goes out only for the account whose number is on show. If the summary was loaded
    // for account A and the token is now B's, nothing is sent.
    if (!token || summaryAccount_ != token)
        co_return;
    busy_ = true;
    error_.reset();
    emit changed();
    // Busy ends whatever became of the change; only the account that made it reads the number again.
    const GenerationGuard sharedStore(services_.shared, {});
    // Any word other than release or disable sends an enable, so a caller must pass one of the
    // three exactly.
    auto change = action == QLatin1String("release")   ? services_.numbers->releaseNumber(releaseNumber_, *token)
                  : action == QLatin1String("disable") ? services_.numbers->disableNumber(*token)
                                                       : services_.numbers->enableNumber(*token);
    auto changing = read_.act(
        std::move(change), {}, [] {},
        [this](const std::exception_ptr&) {
            error_ = QString::fromLatin1(updateFailedText);
            return std::optional<QString>();
        });
    auto done = co_await guardedAwait(this, std::move(changing));
    // The store may be destroyed during an await, so each one is followed by this test before a
    // member is touched.
    if (!done.ownerAlive())
        co_return;
    // Only a stale outcome skips the reads. An error set by the change outlasts a successful
    // reload, because load() does not clear it.
    if (*done != StoreRead::Outcome::stale) {
        auto reload = load();
        const auto reloaded = co_await guardedAwait(this, std::move(reload));
        if (!reloaded.ownerAlive())
            co_return;
        // The account may have changed and the shared store may have gone during the awaits above.
        if (services_.tokens() == token && sharedStore.ownerAlive()) {
            auto sharing = services_.shared->load(token);
            const auto shared = co_await guardedAwait(this, std::move(sharing));
            if (!shared.ownerAlive())
                co_return;
        }
    }
    // Reached after a stale change too; otherwise busy_ would stay set and block askToggle(),
    // askRelease() and perform().
    busy_ = false;
    emit changed();
}

} // namespace tessary
