/*
 * Turns the state of a bound chat store, the app and a live call into one update for a companion
 * loaded as a plugin, and takes clicks and drops back from it. connect binds a store and keeps the
 * session token as owner_; publish then recomputes the whole update and loads the plugin when it
 * is first needed. Direct changes publish at once through startObserving, while sourcesChanged
 * waits for the event loop. A drop is staged in its own folder and stays in pending_ until
 * takePendingDrop hands it over or clearPending deletes it.
 */
#include "Tessary/features/companion/FennickController.h"

#include "Tessary/features/companion/CompanionLog.h"
#include "Tessary/platform/PluginFolder.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>

#include <sys/stat.h>

namespace tessary {

namespace {

// Written by setEnabled and read back in the constructor; under another name the saved choice
// would be lost and the companion would start switched off.
const QString kEnabledKey = QStringLiteral("desktopQuibbEnabled");
const QString kLoadFailure =
    QStringLiteral("Couldn\u2019t open desktop Quibb. Quit and reopen the app, then try again.");
const QString kDropFailure = QStringLiteral("That item couldn\u2019t be added. Try Attach File in chat.");
const QString kUnavailable = QStringLiteral("Desktop Quibb stopped. Turn it off and on to reconnect.");

QString lifecycleOf(const FennickController::LiveCall& call)
{
    return call.reconnecting ? QStringLiteral("reconnecting") : QStringLiteral("active");
}

// Checked for reactions that come from a live call; publish replaces a name outside this list with
// "still".
bool isKnownReaction(const QString& name)
{
    static const QStringList names{"blink",  "breathe",  "scan", "read", "write",
                                   "browse", "download", "call", "tidy", "still"};
    return names.contains(name);
}

} // namespace

FennickController::FennickController(QSettings* settings, Sources sources, QObject* parent)
    : QObject(parent), settings_(settings), sources_(std::move(sources))
{
    enabled_ = settings_->value(kEnabledKey, false).toBool();
}

FennickController::~FennickController() = default;

FennickController::Store FennickController::storeOf(ConversationStore& store)
{
    // The callbacks hold a guarded pointer, so they may outlive the store: once it is gone they
    // return empty values or do nothing.
    QPointer<ConversationStore> s(&store);
    Store out;
    // Reads back from the newest message only as far as the latest final reply, so a streamed
    // delta costs the same however long the conversation is.
    out.finalReply = [s]() -> std::optional<Message> {
        if (!s)
            return std::nullopt;
        const auto& messages = s->messages();
        for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
            // The candidate is built without its text, so copyableText() runs for the matching
            // message alone and not for those skipped on the way.
            const Message m{it->id, it->role, it->phase, it->status, {}};
            if (isFinalReply(m))
                return Message{m.id, m.role, m.phase, m.status, it->copyableText()};
        }
        return std::nullopt;
    };
    out.activity = [s] {
        if (!s)
            return Activity{};
        const QuibbActivityState state = s->activityState();
        return Activity{state.label, state.busy, rawValue(state.reaction), rawValue(state.lifecycle)};
    };
    out.hasLoadedInitialHistory = [s] { return s && s->hasLoadedInitialHistory(); };
    out.reset = [s] {
        if (s)
            s->reset();
    };
    out.stopForBackground = [s] {
        if (s)
            s->stopForBackground();
    };
    out.resumeFromBackground = [s] {
        if (s)
            s->resumeFromBackground();
    };
    out.start = [s](QString token) {
        if (s)
            s->start(std::move(token));
    };
    // A bare address that connect compares to tell whether the same store is bound again; it is
    // not dereferenced here.
    out.identity = &store;
    return out;
}

// Six hex digits without a leading '#'. Channels are cut, not rounded: 0.5 gives int(127.5) = 127,
// so "7F". An invalid colour yields the fixed default, and toRgb first converts tints held in
// another colour model.
QString FennickController::colorText(const QColor& tint)
{
    if (!tint.isValid())
        return QStringLiteral("75F06F");
    const QColor rgb = tint.toRgb();
    const auto part = [](float c) { return int(c * 255); };
    return QString::asprintf("%02X%02X%02X", part(rgb.redF()), part(rgb.greenF()), part(rgb.blueF()));
}

// Folds each run of whitespace, line breaks included, into one space, then cuts to longestReply
// graphemes, so an emoji or accented letter is not split. "Hi\n\n there" becomes "Hi there". With
// previews off the message text is not used at all, and a reply of nothing but whitespace also
// ends as the fallback.
QString FennickController::replyText(const QString& copyable, bool previewsEnabled)
{
    const QString fallback = QStringLiteral("New message");
    const QString source = previewsEnabled ? copyable : fallback;
    QString joined =
        source.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    joined = leftGraphemes(joined, longestReply);
    return joined.isEmpty() ? fallback : joined;
}

// All three fields must match; a missing phase or status compares unequal, so such a message does
// not count as a finished answer.
bool FennickController::isFinalReply(const Message& m)
{
    return m.role == u"assistant" && m.phase == QStringLiteral("final_answer")
           && m.status == QStringLiteral("completed");
}

std::optional<FennickController::Message> FennickController::finalReply(const QList<Message>& messages)
{
    for (auto it = messages.crbegin(); it != messages.crend(); ++it)
        if (isFinalReply(*it))
            return *it;
    return std::nullopt;
}

// inherits also accepts types derived from these, so a Markdown file passes as a kind of
// text/plain. Images are matched by name prefix because they share no common parent type.
bool FennickController::isAttachable(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid())
        return false;
    for (const char* name : {"application/pdf", "text/plain", "text/csv"})
        if (type.inherits(QString::fromLatin1(name)))
            return true;
    return type.name().startsWith(QStringLiteral("image/"));
}

// Stays silent when the text is unchanged, so a load failure repeated on each publish does not
// emit changed again.
void FennickController::setNotice(std::optional<QString> notice)
{
    if (notice == notice_)
        return;
    notice_ = std::move(notice);
    emit changed();
}

void FennickController::connect(Store store, std::optional<QUuid> chatID)
{
    const std::optional<QString> token = sources_.token ? sources_.token() : std::nullopt;
    // Binding the same store under the same token keeps the drop and the reply state. Anything
    // else starts afresh, taking the newest reply already there as the baseline so that it is not
    // announced as new.
    const bool same = store_ && store_->identity == store.identity && owner_ == token;
    if (!same) {
        clearPending();
        completed_ = false;
        wasWorking_ = false;
        const auto reply = store.finalReply ? store.finalReply() : std::nullopt;
        lastReply_ = reply ? std::optional<QString>(reply->id) : std::nullopt;
        hasHistory_ = store.hasLoadedInitialHistory && store.hasLoadedInitialHistory();
    }
    store_ = std::move(store);
    chatID_ = chatID;
    owner_ = token;
    startObserving();
}

void FennickController::startObserving()
{
    // A fresh id makes the calls queued by sourcesChanged under the old id stale. They would
    // repeat the publish that happens right here.
    observation_ = QUuid::createUuid();
    publish();
}

// Several changes in one turn lead to one publish: the first queued call to run replaces
// observation_, and the others, which captured the old id, find a mismatch and drop out.
void FennickController::sourcesChanged()
{
    QPointer<FennickController> self(this);
    const QUuid generation = observation_;
    QMetaObject::invokeMethod(
        this,
        [self, generation] {
            if (self && self->observation_ == generation)
                self->startObserving();
        },
        Qt::QueuedConnection);
}

void FennickController::publish()
{
    if (!store_ || !sources_.token)
        return;
    // An unknown access state (null) counts as not allowed. hasCompletedOnboarding and
    // accessAllowed are called without a check for an empty function, so Sources must supply both.
    const std::optional<QString> token = sources_.token();
    const bool active = enabled_ && token && token == owner_ && sources_.hasCompletedOnboarding()
                        && sources_.accessAllowed() == std::optional<bool>(true);
    // The account changed since connect. The waiting drop and the store's content belong to the
    // old one, so both are cleared, and with owner_ empty the companion stays hidden until connect
    // binds a token again.
    if (token != owner_) {
        clearPending();
        completed_ = false;
        if (store_->reset)
            store_->reset();
        owner_.reset();
        chatID_.reset();
    } else if (!active) {
        clearPending();
        completed_ = false;
    }

    // The user counts as present if the chat is on screen or the application is active; a reply
    // arriving then needs no announcement.
    const bool attended = (sources_.isConversationVisible && sources_.isConversationVisible())
                          || (sources_.applicationActive && sources_.applicationActive());
    const auto reply = store_->finalReply ? store_->finalReply() : std::nullopt;
    const std::optional<QString> replyID = reply ? std::optional<QString>(reply->id) : std::nullopt;

    const Activity activity = store_->activity ? store_->activity() : Activity{};
    // Only the step from idle to busy withdraws the finished mark; wasWorking_ holds the value
    // from the previous publish for this comparison.
    if (activity.busy && !wasWorking_)
        completed_ = false;
    wasWorking_ = activity.busy;

    // Until the initial history is loaded, whatever reply is found becomes the baseline.
    // lastReply_ is set before the flag is read, so the publish that first sees the history loaded
    // still announces nothing. If that leaves "m7" and "m8" arrives later while the user is away,
    // completed_ turns true.
    if (!hasHistory_) {
        lastReply_ = replyID;
        hasHistory_ = store_->hasLoadedInitialHistory && store_->hasLoadedInitialHistory();
    } else if (replyID != lastReply_) {
        completed_ = reply.has_value() && !attended;
        // Recorded even when the user is present, so a reply already seen is not announced after
        // they leave.
        lastReply_ = replyID;
    }
    if (attended)
        completed_ = false;

    // After a failed load bridge_ is still null, so the next active publish tries again.
    if (active && !bridge_)
        loadBridge();

    Update update;
    bool busy = activity.busy;
    // A call in any state but idle takes over label, reaction and lifecycle from the chat. Its own
    // label wins; otherwise the text follows from the call state and from who is speaking.
    const LiveCall call = sources_.liveCall ? sources_.liveCall() : LiveCall{};
    if (call.state == LiveCall::State::idle) {
        update.label = activity.label;
        update.reaction = activity.reaction;
        update.lifecycle = activity.lifecycle;
    } else {
        if (!call.label.isEmpty())
            update.label = call.label;
        else if (call.state == LiveCall::State::live)
            update.label = call.speaking ? QStringLiteral("Speaking\u2026") : QStringLiteral("Listening\u2026");
        else
            update.label = QStringLiteral("Connecting\u2026");
        // Holds back the finished mark and the reply during a call without touching completed_, so
        // a reply that came in meanwhile can still be shown once the call ends.
        busy = true;
        update.reaction = isKnownReaction(call.reaction) ? call.reaction : QStringLiteral("still");
        update.lifecycle = lifecycleOf(call);
    }
    update.color = colorText(sources_.assistantTint ? sources_.assistantTint() : QColor());
    update.name = sources_.assistantName ? sources_.assistantName() : QString();
    update.completed = completed_ && !busy;
    update.visible = active;
    if (bridge_)
        bridge_->update(update.reaction, update.lifecycle, update.label, update.color, update.name, update.completed,
                        update.visible);
    // Runs on each publish while completed_ holds, so the bridge may receive the same reply id
    // repeatedly.
    if (active && completed_ && !busy && reply && bridge_)
        bridge_->showReply(reply->id,
                           replyText(reply->copyableText, sources_.previewsEnabled && sources_.previewsEnabled()));
}

void FennickController::loadBridge()
{
    const auto folder = PluginFolder::builtInPlugIns();
    const auto library = folder ? PluginFolder::bundleLibrary(*folder, QStringLiteral("QuibbFennick")) : std::nullopt;
    if (!library)
        return reportLoadFailure(QStringLiteral("missing_bundle"));
    auto loader = std::make_unique<QPluginLoader>(*library);
    if (!loader->load())
        // Qt's loader gives no error domain or code of its own; the domain names the loader.
        return reportLoadFailure(QStringLiteral("load_failed domain=QPluginLoader code=1"));
    QObject* instance = loader->instance();
    auto* bridge = instance ? qobject_cast<QuibbFennickBridge*>(instance) : nullptr;
    if (!bridge) {
        // The class name is read before unload, which destroys the plugin's root object and would
        // leave instance dangling.
        const QString name =
            instance ? QString::fromLatin1(instance->metaObject()->className()) : QStringLiteral("none");
        loader->unload();
        return reportLoadFailure(QStringLiteral("missing_bridge class=") + name);
    }
    // The plugin is not unloaded when its QPluginLoader is destroyed, so the bridge can outlive
    // this controller. Each callback therefore checks a guarded pointer first.
    QPointer<FennickController> self(this);
    bridge->setOpenChat([self] {
        if (self)
            self->openChat();
    });
    bridge->setReceiveDrop([self](const QList<QUrl>& urls) { return self ? self->receiveDrop(urls) : false; });
    bridge->setUnavailable([self] {
        if (self)
            self->companionUnavailable();
        else
            qCInfo(lcCompanion).noquote() << QStringLiteral("[Desktop Quibb] Companion process unavailable.");
    });
    bridge->setHideCompanion([self] {
        if (self)
            self->setEnabled(false);
    });
    // The members are set only after every check has passed, so a non-null bridge_ means a usable
    // plugin with its callbacks in place. The object belongs to the plugin and must not be deleted
    // here.
    loader_ = std::move(loader);
    bridge_ = bridge;
    setNotice(std::nullopt);
}

void FennickController::reportLoadFailure(const QString& reason)
{
    setNotice(kLoadFailure);
    qCInfo(lcCompanion).noquote() << QStringLiteral("[Desktop Quibb] ") + reason;
}

// Deletes the staged copies together with their folder, so it must not run for a drop that
// takePendingDrop has already handed out.
void FennickController::clearPending()
{
    if (!pending_)
        return;
    QDir(pending_->directory).removeRecursively();
    pending_.reset();
}

// Hands over the links and the staging folder without deleting it, so removing the folder passes
// to the caller. Token and chat must both match those of the drop; on a mismatch the drop stays
// pending. A null chat matches only a drop made while no chat id was bound.
std::optional<std::pair<QList<QUrl>, QString>> FennickController::takePendingDrop(const std::optional<QString>& token,
                                                                                  const std::optional<QUuid>& chatID)
{
    if (!token || !pending_)
        return std::nullopt;
    if (pending_->token != *token || pending_->chatID != chatID)
        return std::nullopt;
    auto out = std::make_pair(pending_->urls, pending_->directory);
    pending_.reset();
    return out;
}

void FennickController::setEnabled(bool on)
{
    setNotice(std::nullopt);
    if (enabled_ != on) {
        enabled_ = on;
        emit changed();
    }
    settings_->setValue(kEnabledKey, on);
    if (!on) {
        clearPending();
        // The store is stopped only if the application is in the background. In the foreground the
        // chat itself may still be using it.
        if (sources_.applicationInBackground && sources_.applicationInBackground() && store_
            && store_->stopForBackground)
            store_->stopForBackground();
    } else if (const auto token = sources_.token ? sources_.token() : std::nullopt) {
        if (store_ && store_->resumeFromBackground)
            store_->resumeFromBackground();
        QPointer<FennickController> self(this);
        const QString expected = *token;
        // Starting waits for a later turn, and by then the switch, the store or the account may
        // have changed. Each is checked again, and the captured token must still be the current
        // one.
        QMetaObject::invokeMethod(
            this,
            [self, expected] {
                if (!self || !self->enabled_ || !self->store_ || !self->sources_.token)
                    return;
                if (self->sources_.token() != expected || !self->store_->start)
                    return;
                self->store_->start(expected);
            },
            Qt::QueuedConnection);
    }
    startObserving();
}

// Clears the finished mark, routes the link and then raises the window. The closing publish passes
// the cleared mark on to the companion.
void FennickController::openChat()
{
    if (!sources_.handleIncomingURL)
        return;
    completed_ = false;
    QString link = QStringLiteral("tessaryhq://chat");
    if (chatID_)
        link += QStringLiteral("?chat_id=") + uuidUpper(*chatID_);
    sources_.handleIncomingURL(QUrl(link));
    if (sources_.activateWindow)
        sources_.activateWindow();
    startObserving();
}

// Returns true only when every item was staged. The first check refuses quietly: one drop may wait
// at a time, with one to four items, and the token must be the one bound by connect.
bool FennickController::receiveDrop(const QList<QUrl>& urls)
{
    const std::optional<QString> token = sources_.token ? sources_.token() : std::nullopt;
    if (!enabled_ || pending_ || !sources_.handleIncomingURL || !token || !owner_ || owner_ != token
        || sources_.accessAllowed() != std::optional<bool>(true) || !sources_.hasCompletedOnboarding() || urls.isEmpty()
        || urls.size() > 4)
        return false;
    setNotice(std::nullopt);

    // A private staging folder: created with 0700 in one step, so no other user can enter or pre-create it.
    const QString directory =
        QDir::temp().filePath(QStringLiteral("quibb-companion-") + uuidUpper(QUuid::createUuid()));
    QList<QUrl> staged;
    const bool created = ::mkdir(QFile::encodeName(directory).constData(), 0700) == 0;
    bool ok = created;
    for (int i = 0; ok && i < urls.size(); ++i) {
        const QUrl& url = urls.at(i);
        if (url.isLocalFile()) {
            const QFileInfo info(url.toLocalFile());
            // The limit is inclusive: a file of exactly 52,428,800 bytes (50 MiB) passes. Folders
            // are refused by isFile.
            if (!info.exists() || !info.isFile() || !isAttachable(info.filePath()) || info.size() > largestDropBytes) {
                ok = false;
                break;
            }
            // Each file gets a numbered subfolder, so two files named a.pdf become 0/a.pdf and
            // 1/a.pdf and both keep their names.
            const QString slot = directory + QLatin1Char('/') + QString::number(i);
            const QString copy = slot + QLatin1Char('/') + info.fileName();
            // QFile::copy carries over the permissions of the source, so they are narrowed to the
            // owner afterwards.
            ok = ::mkdir(QFile::encodeName(slot).constData(), 0700) == 0 && QFile::copy(info.filePath(), copy)
                 && QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
            if (ok)
                staged.append(QUrl::fromLocalFile(copy));
        } else {
            const QString scheme = url.scheme().toLower();
            // Links are kept as they are and nothing is downloaded; other schemes make the whole
            // drop fail.
            ok = scheme == u"https" || scheme == u"http";
            if (ok)
                staged.append(url);
        }
    }
    // One bad item rejects the whole drop. The folder is removed only if this call created it, so
    // a failed mkdir cannot lead to deleting something that was already there.
    if (!ok) {
        if (created)
            QDir(directory).removeRecursively();
        setNotice(kDropFailure);
        openChat();
        return false;
    }
    // Stored before changed and openChat, so code reacting to either can already take the drop.
    pending_ = Drop{*token, chatID_, staged, directory};
    ++dropVersion_;
    emit changed();
    openChat();
    return true;
}

// Sets the notice but leaves enabled_ and bridge_ as they are; switching off and on again clears
// the notice through setEnabled.
void FennickController::companionUnavailable()
{
    setNotice(kUnavailable);
    qCInfo(lcCompanion).noquote() << QStringLiteral("[Desktop Quibb] Companion process unavailable.");
}

} // namespace tessary
