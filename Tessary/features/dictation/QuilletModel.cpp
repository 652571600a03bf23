#include "Tessary/features/dictation/QuilletModel.h"

#include "Tessary/api/QuilletAPI.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/UuidText.h"

#include <QFileSystemWatcher>
#include <QJsonArray>

namespace tessary {

namespace {

const QString ownerKey = QStringLiteral("quilletHistoryOwner");
const QString everUsedKey = QStringLiteral("keyboardDictationEverUsed");

// A stored style: a preset is a bare JSON string, which a JSON document cannot hold alone.
DictationStyle decodeStyle(const QByteArray& bytes)
{
    const QJsonValue wrapped = json::parse("[" + bytes + "]");
    if (!wrapped.isArray() || wrapped.toArray().size() != 1)
        throw json::DecodeError(QString(), QStringLiteral("not one style"));
    return json::decode<DictationStyle>(wrapped.toArray().at(0));
}

} // namespace

QuilletModel::QuilletModel(QuilletModelServices services, QObject* parent)
    : ChangeNotifier(parent), m_services(std::move(services))
{
    Q_ASSERT(m_services.api && m_services.defaults && m_services.analytics && m_services.audio);
    m_hasUsedKeyboardDictation = m_services.defaults->value(everUsedKey).toBool();
    m_activeOwner = parseUuid(m_services.defaults->value(ownerKey).toString());
    if (m_services.files)
        m_services.files->pruneRecordings(clock().now());
    m_ticker.setInterval(tick);
    connect(&m_ticker, &QTimer::timeout, this, [this] { wake(); });
}

QuilletModel::~QuilletModel()
{
    dropLiveStream();
    cancelOperation();
}

Clock& QuilletModel::clock() const
{
    return m_services.clock ? *m_services.clock : Clock::system();
}

ReferenceTime QuilletModel::now() const
{
    return ReferenceTime::fromDateTime(clock().now());
}

QString QuilletModel::settingsKey(const char* prefix, const QUuid& user)
{
    return QLatin1String(prefix) + uuidUpper(user);
}

void QuilletModel::setProblem(std::optional<QString> problem)
{
    assign(m_problem, std::move(problem));
}

void QuilletModel::setShowVoiceConsent(bool show)
{
    assign(m_showVoiceConsent, show);
}

void QuilletModel::record(RoradedEvent event, RoradedOutcome outcome, const DictationSession& session,
                          RoradedObservation::Details details)
{
    if (!m_account || m_account->userID != session.accountID)
        return;
    m_services.analytics->record(RoradedObservation(event, outcome, session, now(), details));
}

void QuilletModel::cancelOperation()
{
    if (m_operation)
        m_operation->cancel();
    m_operation.reset();
    m_operationID.reset();
}

void QuilletModel::dropLiveStream()
{
    if (m_liveStream)
        m_liveStream->stream->cancel();
    m_liveStream.reset();
}

void QuilletModel::forwardAuthorization(QuilletAPIProblem problem)
{
    if (m_account && m_services.authorizationFailure)
        m_services.authorizationFailure(m_account->token, problem == QuilletAPIProblem::signedOut ? 401 : 403);
}

// ---- account ----

QCoro::Task<> QuilletModel::updateAccount(std::optional<QString> token, std::optional<QUuid> user, bool admitted)
{
    QPointer<QuilletModel> self(this);
    const std::optional<QUuid> previousOwner = m_activeOwner;
    std::optional<BridgeState> snapshot = m_deferredState;
    if (!snapshot && m_services.bridge) {
        try {
            snapshot = m_services.bridge->read();
        } catch (const std::exception&) {
        }
    }
    signOut();
    const QUuid binding = m_bindingID;
    co_await m_services.audio->stop();
    if (!self || m_bindingID != binding)
        co_return;
    m_engineReady = false;
    m_deadline.reset();
    m_recordingStarted.reset();
    if (!(previousOwner == user && token) && m_services.files)
        m_services.files->removeAll();
    m_activeOwner = user;
    if (user)
        m_services.defaults->setValue(ownerKey, uuidUpper(*user));
    else
        m_services.defaults->remove(ownerKey);

    if (token && user && admitted) {
        assign(m_account, std::optional<QuilletAccount>(QuilletAccount{*token, *user}));
        assign(m_admitted, true);
        assign(m_customStyles, loadCustomStyles(*user));
        assign(m_defaultStyle, loadDefaultStyle(*user));
        assign(m_history, m_services.files ? m_services.files->loadHistory(*user) : std::vector<QuilletHistoryEntry>{});
        m_services.analytics->setAccount(*user);
        bool bound = false;
        if (m_services.bridge) {
            try {
                const std::optional<DictationSession> restored = m_services.bridge->change([&](BridgeState& record) {
                    record = BridgeState{};
                    record.accountID = *user;
                    if (previousOwner == user && snapshot && snapshot->accountID == user) {
                        record.session = snapshot->session;
                        if (record.session && isBusy(record.session->phase)) {
                            record.session->phase = Phase::failed;
                            record.session->failure = QStringLiteral("interrupted");
                        }
                    }
                    record.defaultStyle = m_defaultStyle;
                    record.customStyles = m_customStyles;
                    return record.session;
                });
                assign(m_current, restored);
                bound = true;
            } catch (const std::exception&) {
            }
        }
        if (!bound)
            setProblem(QStringLiteral("Couldn’t connect Dictation. Reopen Quibb."));
        assign(m_accountBusy, false);
        wake();
        co_return;
    }
    if (snapshot && snapshot->accountID == user)
        m_deferredState = snapshot;
    assign(m_accountBusy, false);
}

void QuilletModel::signOut()
{
    m_bindingID = QUuid::createUuid();
    assign(m_accountBusy, true);
    m_resumeMacSetup = false;
    m_deferredState.reset();
    assign(m_keyboardPractice, std::optional<KeyboardPractice>());
    assign(m_problem, std::optional<QString>());
    assign(m_account, std::optional<QuilletAccount>());
    assign(m_admitted, false);
    dropLiveStream();
    cancelOperation();
    assign(m_current, std::optional<DictationSession>());
    assign(m_history, std::vector<QuilletHistoryEntry>{});
    assign(m_customStyles, std::vector<DictationStyle>{});
    assign(m_defaultStyle, DictationStyle::original());
    assign(m_isWarm, false);
    assign(m_showKeyboardReturnHint, false);
    assign(m_showVoiceConsent, false);
    if (m_services.bridge) {
        try {
            m_services.bridge->change([](BridgeState& record) { record = BridgeState{}; });
        } catch (const std::exception&) {
        }
    }
    updateTicker();
}

QCoro::Task<> QuilletModel::stopEngine()
{
    QPointer<QuilletModel> self(this);
    if (m_keyboardPractice)
        dismissPractice(m_keyboardPractice->id);
    const std::optional<QUuid> busy =
        m_current && isBusy(m_current->phase) ? std::optional<QUuid>(m_current->id) : std::nullopt;
    cancelLiveStream();
    cancelOperation();
    co_await m_services.audio->stop();
    if (!self)
        co_return;
    m_engineReady = false;
    m_deadline.reset();
    m_recordingStarted.reset();
    assign(m_isWarm, false);
    assign(m_showKeyboardReturnHint, false);
    if (busy && m_services.files)
        m_services.files->removeRecording(*busy);
    if (m_services.bridge) {
        try {
            m_services.bridge->change([](BridgeState& record) {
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
    setSessionPhase(Phase::cancelled, {Phase::requested, Phase::activated, Phase::recording, Phase::processing,
                                       Phase::finishRequested, Phase::failed, Phase::retryRequested});
}

QCoro::Task<> QuilletModel::interrupt()
{
    QPointer<QuilletModel> self(this);
    m_engineReady = false;
    dropLiveStream();
    if (m_current
        && (m_current->phase == Phase::activated || m_current->phase == Phase::recording
            || m_current->phase == Phase::finishRequested))
        fail(*m_current, QStringLiteral("interrupted"));
    co_await m_services.audio->stop();
    if (!self)
        co_return;
    m_recordingStarted.reset();
    m_engineReady = false;
    m_deadline.reset();
    assign(m_isWarm, false);
    if (m_services.bridge) {
        try {
            m_services.bridge->change([](BridgeState& record) {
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
    if (!m_services.bridge)
        return;
    bool newlyFailed = false;
    std::optional<DictationSession> failed;
    try {
        const ReferenceTime at = now();
        m_services.bridge->change([&](BridgeState& record) {
            if (!record.session || record.session->id != session.id || record.session->phase == Phase::cancelled
                || record.accountID != session.accountID)
                return;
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
        assign(m_current, failed);
    if (!newlyFailed)
        return;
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
    const RoradedEvent event = session.activationOnly == true ? RoradedEvent::activation : RoradedEvent::dictation;
    record(event, RoradedOutcome::failed, session, {.reason = reason, .warm = m_engineReady, .transport = transport});
}

void QuilletModel::handleFailure(std::exception_ptr error)
{
    const std::optional<QuilletAPIProblem> problem = QuilletProblem::in(error);
    if (problem == QuilletAPIProblem::signedOut || problem == QuilletAPIProblem::access)
        forwardAuthorization(*problem);
    if (problem == QuilletAPIProblem::access) {
        const std::optional<QString> token = m_account ? std::optional<QString>(m_account->token) : std::nullopt;
        assign(m_admitted, false);
        [](QPointer<QuilletModel> self, std::optional<QString> token) -> QCoro::Task<> {
            co_await self->stopEngine();
            if (!self)
                co_return;
            const std::optional<QString> now =
                self->m_account ? std::optional<QString>(self->m_account->token) : std::nullopt;
            if (now != token || self->isAdmitted())
                co_return;
            if (self->m_services.bridge) {
                try {
                    self->m_services.bridge->change([](BridgeState& record) { record = BridgeState{}; });
                } catch (const std::exception&) {
                }
            }
            self->assign(self->m_current, std::optional<DictationSession>());
        }(QPointer<QuilletModel>(this), token);
        return;
    }
    if (problem == QuilletAPIProblem::signedOut) {
        assign(m_admitted, false);
        m_services.analytics->flush();
        m_services.analytics->forget();
        assign(m_account, std::optional<QuilletAccount>());
        if (m_services.bridge) {
            try {
                m_services.bridge->change([](BridgeState& record) {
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
            co_await self->m_services.audio->stop();
            if (!self)
                co_return;
            self->m_engineReady = false;
            self->assign(self->m_isWarm, false);
            self->updateTicker();
        }(QPointer<QuilletModel>(this));
    }
    setProblem(problem ? quilletProblemMessage(*problem) : QStringLiteral("Couldn't finish. Try again."));
}

void QuilletModel::setSessionPhase(Phase phase, const std::vector<Phase>& from)
{
    if (!m_services.bridge || !m_account)
        return;
    const QUuid user = m_account->userID;
    std::optional<DictationSession> changed;
    try {
        const ReferenceTime at = now();
        m_services.bridge->change([&](BridgeState& record) {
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
        assign(m_current, changed);
}

void QuilletModel::dismissPractice(const QUuid& practice)
{
    if (m_keyboardPractice && m_keyboardPractice->id == practice)
        assign(m_keyboardPractice, std::optional<KeyboardPractice>());
    if (m_current && m_current->practiceID == practice)
        assign(m_showVoiceConsent, false);
    if (!m_services.bridge)
        return;
    try {
        const ReferenceTime at = now();
        m_services.bridge->change([&](BridgeState& record) {
            if (record.practice && record.practice->id == practice)
                record.practice.reset();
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
    return m_account && m_services.defaults->value(settingsKey("voiceConsent.openai.v1.", m_account->userID)).toBool();
}

void QuilletModel::answerVoiceConsent()
{
    if (!m_account || !isAdmitted())
        return;
    m_services.defaults->setValue(settingsKey("voiceConsent.openai.v1.", m_account->userID), true);
    assign(m_showVoiceConsent, false);
    emit changed();
}

QCoro::Task<> QuilletModel::revokeVoiceConsent()
{
    if (!m_account)
        co_return;
    m_services.defaults->remove(settingsKey("voiceConsent.openai.v1.", m_account->userID));
    assign(m_showVoiceConsent, false);
    emit changed();
    co_await stopEngine();
}

void QuilletModel::setDefaultStyle(const DictationStyle& style)
{
    if (!m_account || !isAdmitted())
        return;
    const QUuid user = m_account->userID;
    bool taken = false;
    try {
        if (!m_services.bridge)
            throw BridgeFailure(BridgeError::unavailable);
        taken = m_services.bridge->change([&](BridgeState& record) {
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
    assign(m_defaultStyle, style);
    const QString key = settingsKey("writingStyle.", user);
    try {
        if (decodeStyle(m_services.defaults->value(key).toByteArray()) == style)
            return;
    } catch (const std::exception&) {
    }
    try {
        m_services.defaults->setValue(key, json::encodeBytes(style));
    } catch (const std::exception&) {
    }
}

void QuilletModel::persistCustomStyles(const std::vector<DictationStyle>& styles, const QUuid& user)
{
    assign(m_customStyles, styles);
    try {
        m_services.defaults->setValue(settingsKey("customStyles.", user), json::encodeBytes(styles));
    } catch (const std::exception&) {
    }
}

bool QuilletModel::saveCustomStyle(const DictationStyle& style)
{
    if (!style.instructions())
        return false;
    const QString name = style.title();
    const QString& instructions = *style.instructions();
    if (name.trimmed().isEmpty() || graphemeCount(name) > DictationStyle::nameLimit)
        return false;
    if (instructions.trimmed().isEmpty() || graphemeCount(instructions) > DictationStyle::instructionsLimit)
        return false;
    std::vector<DictationStyle> styles = m_customStyles;
    const auto same = std::find_if(styles.begin(), styles.end(),
                                   [&](const DictationStyle& s) { return s.rawValue() == style.rawValue(); });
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
    for (const DictationStyle& style : m_customStyles)
        if (style.rawValue() != id)
            styles.push_back(style);
    return storeCustomStyles(styles);
}

bool QuilletModel::storeCustomStyles(const std::vector<DictationStyle>& styles)
{
    if (!m_account || !isAdmitted())
        return false;
    const QUuid user = m_account->userID;
    try {
        if (!m_services.bridge)
            throw BridgeFailure(BridgeError::unavailable);
        const DictationStyle chosen = m_services.bridge->change([&](BridgeState& record) {
            if (record.accountID != user)
                throw BridgeFailure(BridgeError::unavailable);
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
        return json::decode<std::vector<DictationStyle>>(
            m_services.defaults->value(settingsKey("customStyles.", user)).toByteArray());
    } catch (const std::exception&) {
        return {};
    }
}

DictationStyle QuilletModel::loadDefaultStyle(const QUuid& user) const
{
    try {
        const DictationStyle stored =
            decodeStyle(m_services.defaults->value(settingsKey("writingStyle.", user)).toByteArray());
        return stored.isCustom() ? stored : DictationStyle::saved(stored.rawValue());
    } catch (const std::exception&) {
    }
    const QVariant legacy = m_services.defaults->value(settingsKey("dictationStyle.", user));
    return DictationStyle::saved(legacy.isValid() ? std::optional<QString>(legacy.toString()) : std::nullopt);
}

QCoro::Task<QString> QuilletModel::previewStyle(QString text, DictationStyle style)
{
    if (!m_account || !isAdmitted() || m_accountBusy || !hasVoiceConsent())
        throw QuilletProblem(QuilletAPIProblem::access);
    // The preview belongs to the account it was asked for, and is shown only while that account may
    // still use the service; a failure for it is handled even after consent went.
    auto guard = GenerationGuard(this, {}).account(
        [this] { return m_account ? std::optional<QString>(m_account->token) : std::nullopt; });
    auto asking = m_services.api->preview(text, style, m_account->token);
    auto restyled = co_await guardedAwait(std::move(guard), std::move(asking));
    if (!restyled)
        throw QuilletCancelled();
    if (!restyled.failed()) {
        if (!isAdmitted() || !hasVoiceConsent() || m_accountBusy)
            throw QuilletCancelled();
        co_return std::move(*restyled);
    }
    const std::exception_ptr error = restyled.failure();
    const std::optional<QuilletAPIProblem> problem = QuilletProblem::in(error);
    if (problem == QuilletAPIProblem::signedOut || problem == QuilletAPIProblem::access)
        handleFailure(error);
    std::rethrow_exception(error);
}

void QuilletModel::deleteHistory(const std::set<QUuid>& ids)
{
    if (!m_account || !m_services.files)
        return;
    std::vector<QuilletHistoryEntry> remaining;
    for (const QuilletHistoryEntry& entry : m_history)
        if (!ids.contains(entry.id))
            remaining.push_back(entry);
    if (!m_services.files->saveHistory(m_account->userID, remaining)) {
        setProblem(QStringLiteral("Couldn't delete. Try again."));
        return;
    }
    if (m_services.bridge) {
        try {
            m_services.bridge->change([&](BridgeState& record) {
                if (record.session && ids.contains(record.session->id) && !isBusy(record.session->phase))
                    record.session.reset();
            });
        } catch (const std::exception&) {
            setProblem(QStringLiteral("Couldn't delete. Try again."));
            return;
        }
    }
    if (m_services.discardHelperResults)
        m_services.discardHelperResults(ids);
    assign(m_history, firstHistoryEntries(remaining));
    if (m_current && ids.contains(m_current->id) && !isBusy(m_current->phase))
        assign(m_current, std::optional<DictationSession>());
}

void QuilletModel::addHistory(const QUuid& id, const QString& text, const QUuid& owner)
{
    if (!isAdmitted() || m_account->userID != owner || !m_services.files)
        throw QuilletProblem(QuilletAPIProblem::signedOut);
    std::vector<QuilletHistoryEntry> entries{{id, now(), text}};
    for (const QuilletHistoryEntry& entry : m_history)
        if (entry.id != id)
            entries.push_back(entry);
    entries = firstHistoryEntries(entries);
    if (!m_services.files->saveHistory(owner, entries))
        throw std::runtime_error("recents cannot be written");
    assign(m_history, std::move(entries));
}

void QuilletModel::acceptActivation()
{
    if (!m_services.bridge || !m_account)
        return;
    std::optional<DictationSession> session;
    try {
        session = m_services.bridge->read().session;
    } catch (const std::exception&) {
        return;
    }
    if (!session || session->accountID != m_account->userID)
        return;
    record(RoradedEvent::activation, RoradedOutcome::opened, *session, {.warm = m_engineReady});
}

} // namespace tessary
