/*
 * Drives the settings of the assistant's phone number: it loads a summary, derives texts and
 * button states from it, and enables, disables or releases the number after a confirmation.
 * runKeyed() starts a session task when the token changes and an activation poll when the texting
 * readiness changes; load() calls it again after an answer, so a new readiness takes effect. An
 * ask method stores the choice in action_, confirm() takes it out, and perform() posts it and
 * reads the status again. Keyed work needs start() first.
 */
#include "TessaryCore/messaging/NativePhoneSettingsModel.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/messaging/ActivationPoll.h"
#include "TessaryCore/messaging/NativeSMSNumberStore.h"
#include "TessaryCore/net/AssistantNumberClient.h"

#include <QPointer>

namespace tessary {

NativePhoneSettingsModel::NativePhoneSettingsModel(Services services, QObject* parent)
    : ChangeNotifier(parent), services_(std::move(services))
{
}

NativePhoneSettingsModel::~NativePhoneSettingsModel()
{
    stop();
}

bool NativePhoneSettingsModel::hidden() const
{
    // Without a summary the section is not hidden, and a number already held keeps it visible even
    // when the service is unavailable.
    return summary_ && !summary_->available && !summary_->number;
}

bool NativePhoneSettingsModel::showsRefreshTexting() const
{
    return summary_ && summary_->isConnected() && !readinessEnabled();
}

bool NativePhoneSettingsModel::togglesToDisable() const
{
    // A pending disable counts as still to be disabled, so the toggle sends the disable again, as
    // pendingLine() tells the user to.
    return summary_ && (summary_->isConnected() || summary_->status == QLatin1String("disable_pending"));
}

std::optional<QString> NativePhoneSettingsModel::pendingLine() const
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

NativePhoneSettingsModel::Confirmation NativePhoneSettingsModel::confirmation() const
{
    if (action_ == QLatin1String("release"))
        return {QStringLiteral("Release your number?"), QStringLiteral("Release permanently"), true,
                QStringLiteral("You will permanently lose ") + formatUSPhone(releaseNumber_)
                    + QStringLiteral(". Saved texts and calls remain. A future activation assigns a new number.")};
    if (action_ == QLatin1String("disable"))
        return {QStringLiteral("Disable your number?"), QStringLiteral("Disable"), false,
                QStringLiteral("Texting and calls will be disabled. Your number and saved messages remain.")};
    // Reached for "enable" and also when no action is set.
    return {QStringLiteral("Activate your number?"), QStringLiteral("Activate"), false,
            QStringLiteral(
                "Tessary provides this number at no additional charge. Texts are sent only after you approve them.")};
}

void NativePhoneSettingsModel::start()
{
    started_ = true;
    runKeyed();
}

void NativePhoneSettingsModel::stop()
{
    started_ = false;
    session_.stop();
    poll_.stop();
}

void NativePhoneSettingsModel::tokenChanged()
{
    runKeyed();
}

void NativePhoneSettingsModel::runKeyed()
{
    if (!started_ || hidden())
        return;
    // A missing token has a key of its own, so signing out counts as a change too.
    if (session_.moveTo(services_.tokens().value_or(QStringLiteral("\u0001none"))))
        sessionTask(session_.token());
    // sessionTask() runs at once up to its first wait, so after a token change the former
    // account's summary_ is already cleared here. No summary and a summary without a readiness
    // give different keys.
    const QString readiness =
        summary_ ? summary_->smsReadiness.value_or(QStringLiteral("\u0001none")) : QStringLiteral("\u0001absent");
    // load() comes through here after each answer it accepts; the key keeps an unchanged readiness
    // from starting a second poll beside the first.
    if (poll_.moveTo(readiness)) {
        QPointer<NativePhoneSettingsModel> self(this);
        ActivationPoll poll{
            *services_.clock,
            services_.tokens,
            [self] { return self && self->summary_ && self->summary_->smsReadiness == QLatin1String("activating"); },
            [self] {
                // An open confirmation holds the poll back because load() clears action_ and would
                // close it under the user.
                return self && (!self->services_.phase || self->services_.phase() == ScenePhase::active) && !self->busy_
                       && !self->action_;
            },
            [self](std::optional<QString>) -> QCoro::Task<> {
                if (self)
                    co_await self->load();
            },
        };
        // poll is a local and the task is not awaited; run() copies the poll before its first
        // wait, so it does not depend on this block.
        poll.run(this, poll_.token());
    }
}

QCoro::Task<> NativePhoneSettingsModel::sessionTask(CancellationToken cancel)
{
    summary_.reset();
    summaryAccount_.reset();
    error_.reset();
    emit changed();
    co_await load(std::move(cancel));
}

QCoro::Task<> NativePhoneSettingsModel::load(CancellationToken cancel)
{
    // A fresh status may no longer fit the question being asked, so reading it withdraws an open
    // confirmation.
    if (action_) {
        action_.reset();
        emit changed();
    }
    const std::optional<QString> token = services_.tokens();
    if (!token)
        co_return;
    // Makes a load still in flight outdated, so its answer cannot overwrite this one.
    loads_.advance();
    auto guard = GenerationGuard(this, {&loads_}).account(services_.tokens).cancelledBy(cancel);
    auto request = services_.numbers->assistantNumber(*token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (!answer)
        co_return;
    // A failure keeps the former summary_ on show. A success does not clear error_, so an error
    // set by perform() outlasts the reading that follows it.
    if (!answer.failed()) {
        summary_ = std::move(*answer);
        summaryAccount_ = token;
    } else {
        error_ = QString::fromLatin1(loadFailedText);
    }
    emit changed();
    runKeyed();
}

QCoro::Task<> NativePhoneSettingsModel::refreshStatus()
{
    // load() does not clear the error itself, so a refresh asked for by the user does it first.
    error_.reset();
    emit changed();
    co_await load();
}

void NativePhoneSettingsModel::askToggle()
{
    if (!hasNumber() || !summary_->canEnable() || busy_)
        return;
    action_ = togglesToDisable() ? QStringLiteral("disable") : QStringLiteral("enable");
    emit changed();
}

void NativePhoneSettingsModel::askRelease()
{
    if (!hasNumber() || busy_)
        return;
    // Copied so that the number named in the confirmation is the one sent for release, even if
    // summary_ is replaced in between.
    releaseNumber_ = *summary_->number;
    action_ = QStringLiteral("release");
    emit changed();
}

void NativePhoneSettingsModel::dismissConfirmation()
{
    if (!action_)
        return;
    action_.reset();
    emit changed();
}

void NativePhoneSettingsModel::confirm()
{
    // Taken out before perform() runs, so a second confirm() finds nothing to do.
    const std::optional<QString> chosen = std::exchange(action_, std::nullopt);
    emit changed();
    if (chosen)
        perform(*chosen);
}

QCoro::Task<> NativePhoneSettingsModel::perform(QString action)
{
    if (busy_)
        co_return;
    const std::optional<QString> token = services_.tokens();
    // summary_ must have been loaded with the present token; otherwise the choice was made on
    // another account's number.
    if (!token || summaryAccount_ != token)
        co_return;
    // Held until the status has been read again, which blocks the ask methods, the poll and a
    // second perform() for that long.
    busy_ = true;
    error_.reset();
    emit changed();
    // The shared number store may go first (another screen owned it).
    QPointer<NativeSMSNumberStore> shared(services_.shared);
    // A change cut short while the account stays counts as failed: the status is read again below.
    const GenerationGuard account = GenerationGuard(this, {}).account(services_.tokens);
    QCoro::Task<> request = action == QLatin1String("release")
                                ? services_.numbers->releaseNumber(releaseNumber_, *token)
                                : (action == QLatin1String("disable") ? services_.numbers->disableNumber(*token)
                                                                      : services_.numbers->enableNumber(*token));
    auto changedNumber = co_await guardedAwait(account, std::move(request));
    if (!changedNumber.ownerAlive())
        co_return;
    if (account.isCurrent() && (!changedNumber || changedNumber.failed())) {
        error_ = QString::fromLatin1(updateFailedText);
        emit changed();
    }
    // Runs after success and failure alike, since a failed request does not tell what state the
    // number is in. After an account switch the reading is left to the new session's task.
    if (account.isCurrent()) {
        co_await load();
        if (!account.ownerAlive())
            co_return;
        if (account.isCurrent() && shared)
            co_await shared->load(token);
        if (!account.ownerAlive())
            co_return;
    }
    busy_ = false;
    emit changed();
}

} // namespace tessary
