/*
 * Ties the signed-in account to dictation: it binds the user to the shared bridge record, moves
 * that record's session between phases, and keeps styles, voice consent and recents per user.
 * setSessionPhase(), fail() and the style setters change the bridge record first and copy the
 * result into the model's fields once that change has gone through. signOut() clears the state and
 * updateAccount() builds it again for the next user. Audio stops asynchronously, so the methods
 * that wait for it check afterwards that the model still exists before they touch it.
 */
#include "Tessary/features/dictation/QuilletModel.h"

#include "Tessary/api/QuilletAPI.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/UuidText.h"

#include <QFileSystemWatcher>
#include <QJsonArray>

namespace tessary {

namespace {

// Written by updateAccount() and read in the constructor, so after a restart the model can tell a
// returning user from a new one.
const QString ownerKey = QStringLiteral("quilletHistoryOwner");
const QString everUsedKey = QStringLiteral("keyboardDictationEverUsed");

// A stored style: a preset is a bare JSON string, which a JSON document cannot hold alone.
DictationStyle decodeStyle(const QByteArray& bytes)
{
    const QJsonValue wrapped = json::parse("[" + bytes + "]");
    // Empty bytes become `[]` and are refused here, so a setting that was never stored counts as
    // unreadable and loadDefaultStyle() goes on to the older key.
    if (!wrapped.isArray() || wrapped.toArray().size() != 1)
        throw json::DecodeError(QString(), QStringLiteral("not one style"));
    return json::decode<DictationStyle>(wrapped.toArray().at(0));
}

} // namespace

QuilletModel::QuilletModel(QuilletModelServices services, QObject* parent)
    : ChangeNotifier(parent), services_(std::move(services))
{
    // These four are required. The bridge, the files, the clock and the callbacks may be missing,
    // so test them before use as the methods below do.
    Q_ASSERT(services_.api && services_.defaults && services_.analytics && services_.audio);
    hasUsedKeyboardDictation_ = services_.defaults->value(everUsedKey).toBool();
    activeOwner_ = parseUuid(services_.defaults->value(ownerKey).toString());
    if (services_.files)
        services_.files->pruneRecordings(clock().now());
    ticker_.setInterval(tick);
    connect(&ticker_, &QTimer::timeout, this, [this] { wake(); });
}

QuilletModel::~QuilletModel()
{
    dropLiveStream();
    cancelOperation();
}

Clock& QuilletModel::clock() const
{
    return services_.clock ? *services_.clock : Clock::system();
}

ReferenceTime QuilletModel::now() const
{
    return ReferenceTime::fromDateTime(clock().now());
}

// The UUID is written in one fixed form, so a user's settings are found again under the same key:
// prefix `writingStyle.` gives `writingStyle.` followed by the uppercase UUID. Prefixes bring
// their own closing dot.
QString QuilletModel::settingsKey(const char* prefix, const QUuid& user)
{
    return QLatin1String(prefix) + uuidUpper(user);
}

void QuilletModel::setProblem(std::optional<QString> problem)
{
    assign(problem_, std::move(problem));
}

void QuilletModel::setShowVoiceConsent(bool show)
{
    assign(showVoiceConsent_, show);
}

void QuilletModel::record(RoradedEvent event, RoradedOutcome outcome, const DictationSession& session,
                          RoradedObservation::Details details)
{
    // A session can outlast the account it was made under; its events are not reported under the
    // next account.
    if (!account_ || account_->userID != session.accountID)
        return;
    services_.analytics->record(RoradedObservation(event, outcome, session, now(), details));
}

void QuilletModel::cancelOperation()
{
    if (operation_)
        operation_->cancel();
    operation_.reset();
    operationID_.reset();
}

void QuilletModel::dropLiveStream()
{
    if (liveStream_)
        liveStream_->stream->cancel();
    liveStream_.reset();
}

void QuilletModel::forwardAuthorization(QuilletAPIProblem problem)
{
    // Needs the account's token, so it has to run before `account_` is cleared. Any problem other
    // than signedOut is passed on as 403.
    if (account_ && services_.authorizationFailure)
        services_.authorizationFailure(account_->token, problem == QuilletAPIProblem::signedOut ? 401 : 403);
}

// ---- account ----

QCoro::Task<> QuilletModel::updateAccount(std::optional<QString> token, std::optional<QUuid> user, bool admitted)
{
    QPointer<QuilletModel> self(this);
    const std::optional<QUuid> previousOwner = activeOwner_;
    // Taken before signOut(), which empties both the bridge record and `deferredState_`. A
    // deferred snapshot goes first because the bridge was already wiped when it was put aside.
    std::optional<BridgeState> snapshot = deferredState_;
    if (!snapshot && services_.bridge) {
        try {
            snapshot = services_.bridge->read();
        } catch (const std::exception&) {
        }
    }
    signOut();
    // signOut() has just made a new binding. If another sign-out or account change comes during
    // the wait, the ids differ and this older call ends without touching the newer state.
    const QUuid binding = bindingID_;
    co_await services_.audio->stop();
    if (!self || bindingID_ != binding)
        co_return;
    engineReady_ = false;
    deadline_.reset();
    recordingStarted_.reset();
    // Files survive only when the same user comes back with a token. A change from one user to
    // another, or a call without a token, removes them all.
    if (!(previousOwner == user && token) && services_.files)
        services_.files->removeAll();
    activeOwner_ = user;
    if (user)
        services_.defaults->setValue(ownerKey, uuidUpper(*user));
    else
        services_.defaults->remove(ownerKey);

    if (token && user && admitted) {
        assign(account_, std::optional<QuilletAccount>(QuilletAccount{*token, *user}));
        assign(admitted_, true);
        assign(customStyles_, loadCustomStyles(*user));
        assign(defaultStyle_, loadDefaultStyle(*user));
        assign(history_, services_.files ? services_.files->loadHistory(*user) : std::vector<QuilletHistoryEntry>{});
        services_.analytics->setAccount(*user);
        bool bound = false;
        if (services_.bridge) {
            try {
                // The record is built anew, so nothing of another account stays in it. The earlier
                // session returns only if the stored owner, the new user and the snapshot's
                // account are all the same.
                const std::optional<DictationSession> restored = services_.bridge->change([&](BridgeState& record) {
                    record = BridgeState{};
                    record.accountID = *user;
                    if (previousOwner == user && snapshot && snapshot->accountID == user) {
                        record.session = snapshot->session;
                        // The audio was stopped above, so a session caught in a busy phase cannot
                        // continue; it comes back as failed with "interrupted" instead of looking
                        // busy without end.
                        if (record.session && isBusy(record.session->phase)) {
                            record.session->phase = Phase::failed;
                            record.session->failure = QStringLiteral("interrupted");
                        }
                    }
                    record.defaultStyle = defaultStyle_;
                    record.customStyles = customStyles_;
                    return record.session;
                });
                assign(current_, restored);
                bound = true;
            } catch (const std::exception&) {
            }
        }
        // Reached without a bridge as well as after a failed change. The account stays signed in,
        // but `current_` stays empty and the user is told.
        if (!bound)
            setProblem(QStringLiteral("Couldn’t connect Dictation. Reopen Quibb."));
        assign(accountBusy_, false);
        wake();
        co_return;
    }
    // This user is not admitted yet, or has no token. signOut() has wiped the bridge, so the
    // snapshot is kept here for the call that brings admission; one that belongs to another
    // account is let go.
    if (snapshot && snapshot->accountID == user)
        deferredState_ = snapshot;
    assign(accountBusy_, false);
}

void QuilletModel::signOut()
{
    // A fresh id makes an updateAccount() that is still waiting give up when it resumes.
    bindingID_ = QUuid::createUuid();
    // Stays up after this method returns; updateAccount() takes it down when it reaches its end,
    // and previewStyle() refuses to run until then.
    assign(accountBusy_, true);
    resumeMacSetup_ = false;
    deferredState_.reset();
    assign(keyboardPractice_, std::optional<KeyboardPractice>());
    assign(problem_, std::optional<QString>());
    assign(account_, std::optional<QuilletAccount>());
    assign(admitted_, false);
    dropLiveStream();
    cancelOperation();
    assign(current_, std::optional<DictationSession>());
    assign(history_, std::vector<QuilletHistoryEntry>{});
    assign(customStyles_, std::vector<DictationStyle>{});
    assign(defaultStyle_, DictationStyle::original());
    assign(isWarm_, false);
    assign(showKeyboardReturnHint_, false);
    assign(showVoiceConsent_, false);
    if (services_.bridge) {
        try {
            services_.bridge->change([](BridgeState& record) { record = BridgeState{}; });
        } catch (const std::exception&) {
        }
    }
    updateTicker();
}

QCoro::Task<> QuilletModel::stopEngine()
{
    QPointer<QuilletModel> self(this);
    if (keyboardPractice_)
        dismissPractice(keyboardPractice_->id);
    // Noted before cancelLiveStream(), which moves the session to cancelled; afterwards it could
    // no longer be told that a recording was under way.
    const std::optional<QUuid> busy =
        current_ && isBusy(current_->phase) ? std::optional<QUuid>(current_->id) : std::nullopt;
    cancelLiveStream();
    cancelOperation();
    co_await services_.audio->stop();
    if (!self)
        co_return;
    engineReady_ = false;
    deadline_.reset();
    recordingStarted_.reset();
    assign(isWarm_, false);
    assign(showKeyboardReturnHint_, false);
    // Removed after the audio has stopped, so the file is not deleted while the recording is still
    // being written.
    if (busy && services_.files)
        services_.files->removeRecording(*busy);
    if (services_.bridge) {
        try {
            // Clears the signs of a running engine but leaves the account, the styles and the
            // session in the record.
            services_.bridge->change([](BridgeState& record) {
                record.heartbeat.reset();
                record.idleDeadline.reset();
                record.stopRequested = false;
            });
        } catch (const std::exception&) {
        }
    }
    updateTicker();
}

void QuilletModel::cancelLiveStream()
{
    dropLiveStream();
    // A failed session is cancelled too. An inserted one is not in the list and keeps its phase.
    setSessionPhase(Phase::cancelled, {Phase::requested, Phase::activated, Phase::recording, Phase::processing,
                                       Phase::finishRequested, Phase::failed, Phase::retryRequested});
}

QCoro::Task<> QuilletModel::interrupt()
{
    QPointer<QuilletModel> self(this);
    // Lowered before fail(), which reports this flag as `warm`, and again after the wait, during
    // which it may have been raised.
    engineReady_ = false;
    dropLiveStream();
    // These are the phases that depend on the microphone. A session that is already processing has
    // its audio and is not failed here.
    if (current_
        && (current_->phase == Phase::activated || current_->phase == Phase::recording
            || current_->phase == Phase::finishRequested))
        fail(*current_, QStringLiteral("interrupted"));
    co_await services_.audio->stop();
    if (!self)
        co_return;
    recordingStarted_.reset();
    engineReady_ = false;
    deadline_.reset();
    assign(isWarm_, false);
    if (services_.bridge) {
        try {
            services_.bridge->change([](BridgeState& record) {
                record.heartbeat.reset();
                record.idleDeadline.reset();
            });
        } catch (const std::exception&) {
        }
    }
    updateTicker();
}

void QuilletModel::fail(const DictationSession& session, const QString& failure, std::optional<RoradedReason> reason,
                        std::optional<RoradedTransport> transport)
{
    if (!services_.bridge)
        return;
    bool newlyFailed = false;
    std::optional<DictationSession> failed;
    try {
        const ReferenceTime at = now();
        services_.bridge->change([&](BridgeState& record) {
            // The caller's copy of the session may be old. A failure that arrives after the
            // session was replaced, cancelled or moved to another account changes nothing.
            if (!record.session || record.session->id != session.id || record.session->phase == Phase::cancelled
                || record.accountID != session.accountID)
                return;
            // A second failure of the same session still updates the text and the time, but is
            // reported to analytics just once.
            newlyFailed = record.session->phase != Phase::failed;
            record.session->phase = Phase::failed;
            record.session->failure = failure;
            record.session->failureReason = reason;
            record.session->updatedAt = at;
            failed = record.session;
        });
    } catch (const std::exception&) {
        return;
    }
    if (failed)
        assign(current_, failed);
    if (!newlyFailed)
        return;
    // Derived for analytics alone: the record above keeps the reason as it was passed in, even
    // when that is none. For example "expired" without a reason is reported as expired, and a text
    // not listed here as transcription.
    if (!reason) {
        if (failure == u"microphone")
            reason = RoradedReason::microphoneDenied;
        else if (failure == u"expired")
            reason = RoradedReason::expired;
        else if (failure == u"noSpeech")
            reason = RoradedReason::noSpeech;
        else if (failure == u"interrupted")
            reason = RoradedReason::interrupted;
        else if (failure == u"recording")
            reason = RoradedReason::recording;
        else
            reason = RoradedReason::transcription;
    }
    // An unset flag counts as a dictation; it takes an explicit true to be reported as an
    // activation.
    const RoradedEvent event = session.activationOnly == true ? RoradedEvent::activation : RoradedEvent::dictation;
    record(event, RoradedOutcome::failed, session, {.reason = reason, .warm = engineReady_, .transport = transport});
}

void QuilletModel::handleFailure(std::exception_ptr error)
{
    const std::optional<QuilletAPIProblem> problem = QuilletProblem::in(error);
    // Comes first because the signed-out branch below clears the account whose token has to be
    // forwarded.
    if (problem == QuilletAPIProblem::signedOut || problem == QuilletAPIProblem::access)
        forwardAuthorization(*problem);
    if (problem == QuilletAPIProblem::access) {
        // Remembered so that the clean-up after the wait is skipped if another account has signed
        // in or this one was admitted again.
        const std::optional<QString> token = account_ ? std::optional<QString>(account_->token) : std::nullopt;
        assign(admitted_, false);
        // The model and the token are parameters, not captures: the closure is a temporary that
        // ends with this statement, while parameters are kept in the coroutine's frame across the
        // wait.
        [](QPointer<QuilletModel> self, std::optional<QString> token) -> QCoro::Task<> {
            co_await self->stopEngine();
            if (!self)
                co_return;
            const std::optional<QString> now =
                self->account_ ? std::optional<QString>(self->account_->token) : std::nullopt;
            if (now != token || self->isAdmitted())
                co_return;
            if (self->services_.bridge) {
                try {
                    self->services_.bridge->change([](BridgeState& record) { record = BridgeState{}; });
                } catch (const std::exception&) {
                }
            }
            self->assign(self->current_, std::optional<DictationSession>());
        }(QPointer<QuilletModel>(this), token);
        // Lost access shows no problem text; the lowered admission is what the screen gets.
        // Signed-out and other failures go on to the message at the end.
        return;
    }
    if (problem == QuilletAPIProblem::signedOut) {
        assign(admitted_, false);
        // Flushed before forget(), so that events recorded for this account are sent off while
        // analytics still knows it.
        services_.analytics->flush();
        services_.analytics->forget();
        assign(account_, std::optional<QuilletAccount>());
        if (services_.bridge) {
            try {
                services_.bridge->change([](BridgeState& record) {
                    record.accountID.reset();
                    record.heartbeat.reset();
                    record.idleDeadline.reset();
                });
            } catch (const std::exception&) {
            }
        }
        dropLiveStream();
        cancelOperation();
        [](QPointer<QuilletModel> self) -> QCoro::Task<> {
            co_await self->services_.audio->stop();
            if (!self)
                co_return;
            self->engineReady_ = false;
            self->assign(self->isWarm_, false);
            self->updateTicker();
        }(QPointer<QuilletModel>(this));
    }
    // Failures that are no service problem, such as a network or file error, share one general
    // text.
    setProblem(problem ? quilletProblemMessage(*problem) : QStringLiteral("Couldn't finish. Try again."));
}

void QuilletModel::setSessionPhase(Phase phase, const std::vector<Phase>& from)
{
    if (!services_.bridge || !account_)
        return;
    const QUuid user = account_->userID;
    std::optional<DictationSession> changed;
    try {
        const ReferenceTime at = now();
        services_.bridge->change([&](BridgeState& record) {
            // The phase is checked inside the change, against the stored record and not against
            // `current_`, which may lag behind. When the phase is not in `from`, `changed` stays
            // empty and nothing moves.
            if (!record.session || record.session->accountID != user
                || std::find(from.begin(), from.end(), record.session->phase) == from.end())
                return;
            record.session->phase = phase;
            record.session->updatedAt = at;
            changed = record.session;
        });
    } catch (const std::exception&) {
        setProblem(QStringLiteral("Couldn't update dictation. Try again."));
        return;
    }
    if (changed)
        assign(current_, changed);
}

void QuilletModel::dismissPractice(const QUuid& practice)
{
    if (keyboardPractice_ && keyboardPractice_->id == practice)
        assign(keyboardPractice_, std::optional<KeyboardPractice>());
    if (current_ && current_->practiceID == practice)
        assign(showVoiceConsent_, false);
    if (!services_.bridge)
        return;
    try {
        const ReferenceTime at = now();
        services_.bridge->change([&](BridgeState& record) {
            if (record.practice && record.practice->id == practice)
                record.practice.reset();
            // A session that belongs to this practice is cancelled with it, unless its text was
            // already inserted.
            if (record.session && record.session->practiceID == practice && record.session->phase != Phase::inserted) {
                record.session->phase = Phase::cancelled;
                record.session->updatedAt = at;
            }
        });
    } catch (const std::exception&) {
    }
}

// ---- styles, consent, recents ----

bool QuilletModel::hasVoiceConsent() const
{
    // A missing value reads as false, so a user who never answered has given no consent.
    // answerVoiceConsent() and revokeVoiceConsent() have to use this same key; a changed key would
    // lose the answers already stored.
    return account_ && services_.defaults->value(settingsKey("voiceConsent.openai.v1.", account_->userID)).toBool();
}

void QuilletModel::answerVoiceConsent()
{
    if (!account_ || !isAdmitted())
        return;
    services_.defaults->setValue(settingsKey("voiceConsent.openai.v1.", account_->userID), true);
    assign(showVoiceConsent_, false);
    // The consent lives in the settings, not in a field that assign() watches, so the change is
    // announced by hand.
    emit changed();
}

QCoro::Task<> QuilletModel::revokeVoiceConsent()
{
    if (!account_)
        co_return;
    // Withdrawn before the engine is stopped, so hasVoiceConsent() is already false during the
    // wait, and a preview that answers meanwhile is discarded.
    services_.defaults->remove(settingsKey("voiceConsent.openai.v1.", account_->userID));
    assign(showVoiceConsent_, false);
    emit changed();
    co_await stopEngine();
}

void QuilletModel::setDefaultStyle(const DictationStyle& style)
{
    if (!account_ || !isAdmitted())
        return;
    const QUuid user = account_->userID;
    bool taken = false;
    try {
        if (!services_.bridge)
            throw BridgeFailure(BridgeError::unavailable);
        taken = services_.bridge->change([&](BridgeState& record) {
            // The record may have been bound to another account or emptied since; throwing leads
            // to the same message as a missing bridge.
            if (record.accountID != user)
                throw BridgeFailure(BridgeError::unavailable);
            const std::vector<DictationStyle> listed = record.customStyles.value_or(std::vector<DictationStyle>{});
            if (style.isCustom() && std::find(listed.begin(), listed.end(), style) == listed.end())
                return false;
            record.defaultStyle = style;
            return true;
        });
    } catch (const std::exception&) {
        taken = false;
    }
    // A custom style the keyboard's record does not list would be put back by the next pass.
    if (!taken) {
        setProblem(QStringLiteral("Couldn't save style. Try again."));
        return;
    }
    applyDefaultStyle(style, user);
}

void QuilletModel::applyDefaultStyle(const DictationStyle& style, const QUuid& user)
{
    assign(defaultStyle_, style);
    const QString key = settingsKey("writingStyle.", user);
    try {
        // Skips the write when the stored style is already this one. A missing or unreadable value
        // throws, which leads on to the write below.
        if (decodeStyle(services_.defaults->value(key).toByteArray()) == style)
            return;
    } catch (const std::exception&) {
    }
    try {
        services_.defaults->setValue(key, json::encodeBytes(style));
    } catch (const std::exception&) {
    }
}

void QuilletModel::persistCustomStyles(const std::vector<DictationStyle>& styles, const QUuid& user)
{
    assign(customStyles_, styles);
    try {
        services_.defaults->setValue(settingsKey("customStyles.", user), json::encodeBytes(styles));
    } catch (const std::exception&) {
    }
}

bool QuilletModel::saveCustomStyle(const DictationStyle& style)
{
    if (!style.instructions())
        return false;
    const QString name = style.title();
    const QString& instructions = *style.instructions();
    // Trimming serves just the test for emptiness. The length is counted on the text as typed, so
    // spaces at the ends use up the limit.
    if (name.trimmed().isEmpty() || graphemeCount(name) > DictationStyle::nameLimit)
        return false;
    if (instructions.trimmed().isEmpty() || graphemeCount(instructions) > DictationStyle::instructionsLimit)
        return false;
    std::vector<DictationStyle> styles = customStyles_;
    const auto same = std::find_if(styles.begin(), styles.end(),
                                   [&](const DictationStyle& s) { return s.rawValue() == style.rawValue(); });
    // A style with the same raw value is replaced in place, so editing still works when the list
    // is full; the limit stops new styles alone.
    if (same != styles.end())
        *same = style;
    else if (styles.size() < static_cast<size_t>(DictationStyle::customLimit))
        styles.push_back(style);
    else
        return false;
    return storeCustomStyles(styles);
}

bool QuilletModel::deleteCustomStyle(const QString& id)
{
    std::vector<DictationStyle> styles;
    // An unknown id leaves the list as it was, and it is stored again all the same. If the deleted
    // style was the default, storeCustomStyles() falls back to the original style.
    for (const DictationStyle& style : customStyles_)
        if (style.rawValue() != id)
            styles.push_back(style);
    return storeCustomStyles(styles);
}

bool QuilletModel::storeCustomStyles(const std::vector<DictationStyle>& styles)
{
    if (!account_ || !isAdmitted())
        return false;
    const QUuid user = account_->userID;
    try {
        if (!services_.bridge)
            throw BridgeFailure(BridgeError::unavailable);
        const DictationStyle chosen = services_.bridge->change([&](BridgeState& record) {
            if (record.accountID != user)
                throw BridgeFailure(BridgeError::unavailable);
            // The default is a full copy of a style, not a reference into the list, so it has to
            // follow the edit. If custom style A is the default and its instructions change, the
            // default becomes the new A; if A is gone, it becomes the original style. A preset
            // default stays as it is.
            DictationStyle current = record.defaultStyle.value_or(DictationStyle::original());
            if (current.isCustom()) {
                const auto edited = std::find_if(styles.begin(), styles.end(), [&](const DictationStyle& s) {
                    return s.rawValue() == current.rawValue();
                });
                current = edited != styles.end() ? *edited : DictationStyle::original();
            }
            record.customStyles = styles;
            record.defaultStyle = current;
            return current;
        });
        // The settings are written after the bridge has accepted the change, so a refused change
        // leaves them and the model's fields untouched.
        persistCustomStyles(styles, user);
        applyDefaultStyle(chosen, user);
        return true;
    } catch (const std::exception&) {
        setProblem(QStringLiteral("Couldn't save style. Try again."));
        return false;
    }
}

std::vector<DictationStyle> QuilletModel::loadCustomStyles(const QUuid& user) const
{
    try {
        // A value that is missing or does not decode gives an empty list, not an error.
        return json::decode<std::vector<DictationStyle>>(
            services_.defaults->value(settingsKey("customStyles.", user)).toByteArray());
    } catch (const std::exception&) {
        return {};
    }
}

DictationStyle QuilletModel::loadDefaultStyle(const QUuid& user) const
{
    try {
        const DictationStyle stored =
            decodeStyle(services_.defaults->value(settingsKey("writingStyle.", user)).toByteArray());
        // A custom style is used as stored, with its own text. A preset goes through saved() by
        // its raw value, the same route as the older setting below.
        return stored.isCustom() ? stored : DictationStyle::saved(stored.rawValue());
    } catch (const std::exception&) {
    }
    const QVariant legacy = services_.defaults->value(settingsKey("dictationStyle.", user));
    return DictationStyle::saved(legacy.isValid() ? std::optional<QString>(legacy.toString()) : std::nullopt);
}

QCoro::Task<QString> QuilletModel::previewStyle(QString text, DictationStyle style)
{
    if (!account_ || !isAdmitted() || accountBusy_ || !hasVoiceConsent())
        throw QuilletProblem(QuilletAPIProblem::access);
    // The preview belongs to the account it was asked for, and is shown only while that account may
    // still use the service; a failure for it is handled even after consent went.
    auto guard = GenerationGuard(this, {}).account(
        [this] { return account_ ? std::optional<QString>(account_->token) : std::nullopt; });
    auto asking = services_.api->preview(text, style, account_->token);
    auto restyled = co_await guardedAwait(std::move(guard), std::move(asking));
    // No answer means the guard no longer holds: the account changed or the model is gone. Thrown
    // before any member is read.
    if (!restyled)
        throw QuilletCancelled();
    if (!restyled.failed()) {
        // Admission and consent are asked a second time, since both may have gone while the
        // request ran.
        if (!isAdmitted() || !hasVoiceConsent() || accountBusy_)
            throw QuilletCancelled();
        co_return std::move(*restyled);
    }
    const std::exception_ptr error = restyled.failure();
    // Account problems also change the model's state through handleFailure(). Other errors are
    // left to the caller, who receives every failure through the rethrow.
    const std::optional<QuilletAPIProblem> problem = QuilletProblem::in(error);
    if (problem == QuilletAPIProblem::signedOut || problem == QuilletAPIProblem::access)
        handleFailure(error);
    std::rethrow_exception(error);
}

void QuilletModel::deleteHistory(const std::set<QUuid>& ids)
{
    if (!account_ || !services_.files)
        return;
    std::vector<QuilletHistoryEntry> remaining;
    for (const QuilletHistoryEntry& entry : history_)
        if (!ids.contains(entry.id))
            remaining.push_back(entry);
    // The file comes first: if it cannot be written, the bridge, the helper and the list on screen
    // all stay as they were.
    if (!services_.files->saveHistory(account_->userID, remaining)) {
        setProblem(QStringLiteral("Couldn't delete. Try again."));
        return;
    }
    if (services_.bridge) {
        try {
            services_.bridge->change([&](BridgeState& record) {
                // A busy session is kept even when its id is among the deleted ones, because its
                // work is still running; the same test guards `current_` below.
                if (record.session && ids.contains(record.session->id) && !isBusy(record.session->phase))
                    record.session.reset();
            });
        } catch (const std::exception&) {
            setProblem(QStringLiteral("Couldn't delete. Try again."));
            return;
        }
    }
    if (services_.discardHelperResults)
        services_.discardHelperResults(ids);
    assign(history_, firstHistoryEntries(remaining));
    if (current_ && ids.contains(current_->id) && !isBusy(current_->phase))
        assign(current_, std::optional<DictationSession>());
}

void QuilletModel::addHistory(const QUuid& id, const QString& text, const QUuid& owner)
{
    // The text may arrive after the account has changed; it is then refused rather than filed
    // under the wrong user.
    if (!isAdmitted() || account_->userID != owner || !services_.files)
        throw QuilletProblem(QuilletAPIProblem::signedOut);
    // The newest entry goes first, and an older one with the same id is left out. With b, a
    // stored, adding a again gives a, b and no duplicate.
    std::vector<QuilletHistoryEntry> entries{{id, now(), text}};
    for (const QuilletHistoryEntry& entry : history_)
        if (entry.id != id)
            entries.push_back(entry);
    entries = firstHistoryEntries(entries);
    // Thrown before the list is assigned, so the screen never shows an entry that was not written.
    if (!services_.files->saveHistory(owner, entries))
        throw std::runtime_error("recents cannot be written");
    assign(history_, std::move(entries));
}

void QuilletModel::acceptActivation()
{
    if (!services_.bridge || !account_)
        return;
    std::optional<DictationSession> session;
    try {
        // Read from the bridge and not from `current_`, which may not have caught up with the
        // record yet.
        session = services_.bridge->read().session;
    } catch (const std::exception&) {
        return;
    }
    if (!session || session->accountID != account_->userID)
        return;
    record(RoradedEvent::activation, RoradedOutcome::opened, *session, {.warm = engineReady_});
}

} // namespace tessary
