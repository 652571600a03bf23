/*
 * Keeps an editable draft of the assistant beside the last saved value and synchronises both with
 * the backend. Requests go through one shared read object, which gets the session and the
 * callbacks for success and failure and reports an outcome that decides the next step. A
 * successful load leads on to the voice lists, and a confirmed rename leads on to a new
 * conversation. Views follow through the change signal and read the state back.
 */
#include "Tessary/features/settings/AssistantSettingsStore.h"

#include "Tessary/api/APIClient.h"
#include "Tessary/features/settings/AssistantPreferencesRequests.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

namespace tessary {

namespace R = AssistantPreferencesRequests;

// Gives the read object the current session and its default error text before any request can run.
AssistantSettingsStore::AssistantSettingsStore(Services services, QObject* parent)
    : ChangeNotifier(parent), services_(std::move(services))
{
    read_.account(session()).onFailure(QString::fromLatin1(loadFailedText));
}

std::optional<QString> AssistantSettingsStore::token() const
{
    return services_.appState ? services_.appState->token() : std::nullopt;
}

// Returns a function that looks the token up on each call instead of keeping a copy, so a change
// of account shows at once. It captures this and must not outlive the store.
std::function<std::optional<QString>()> AssistantSettingsStore::session() const
{
    return [this] { return token(); };
}

bool AssistantSettingsStore::tokenIs(const QString& token) const
{
    return this->token() == std::optional<QString>(token);
}

bool AssistantSettingsStore::isValidName(const QString& name)
{
    return AssistantNameRule::isValid(name);
}

bool AssistantSettingsStore::nameValid() const
{
    return isValidName(draft_.name);
}

const QStringList& AssistantSettingsStore::colours()
{
    return AssistantColours::names();
}

QString AssistantSettingsStore::headerTitle() const
{
    return draft_.name.isEmpty() ? QStringLiteral("Your assistant") : draft_.name;
}

// While either list is still being fetched the title says so, whatever the draft holds. After that
// a shared voice is named from the live list.
QString AssistantSettingsStore::voiceButtonTitle() const
{
    if (loadingVoices_)
        return QStringLiteral("Loading voices");
    const QString label = sharedVoiceID(draft_) ? AssistantVoiceRules::voiceName(draft_.live_voice_id, liveVoices_)
                                                : QStringLiteral("Custom");
    return QStringLiteral("Choose voice · ") + label;
}

QString AssistantSettingsStore::caption() const
{
    return draft_ == saved_ ? QStringLiteral("All changes saved") : QStringLiteral("You have unsaved changes");
}

void AssistantSettingsStore::setDraftName(const QString& name)
{
    if (draft_.name == name)
        return;
    draft_.name = name;
    emit changed();
}

void AssistantSettingsStore::setDraftColor(const QString& color)
{
    if (draft_.color == color)
        return;
    draft_.color = color;
    emit changed();
}

// Replaces the whole draft but leaves saved_ alone, so caption() reports unsaved changes if the
// pick differs.
void AssistantSettingsStore::applyPicked(const AssistantPreferences& preferences)
{
    draft_ = preferences;
    emit changed();
}

QCoro::Task<> AssistantSettingsStore::load()
{
    const auto current = token();
    if (!current || !services_.api)
        co_return;
    const QString token = *current;
    loaded_ = false;
    auto asking = R::load(*services_.api, token);
    // Draft and saved value are set together, so a fresh load starts with no unsaved changes.
    const auto outcome = co_await read_.run(std::move(asking), {}, [this](AssistantPreferences& answer) {
        services_.appState->applyAssistantPreferences(answer);
        draft_ = answer;
        saved_ = answer;
        loaded_ = true;
    });
    // A read that failed or went stale asks for no voices.
    if (outcome == StoreRead::Outcome::applied)
        co_await loadVoices(token);
}

// Fetches the two lists one after the other under the token it was given; if the account has
// already changed, it does nothing.
QCoro::Task<> AssistantSettingsStore::loadVoices(QString token)
{
    if (!tokenIs(token) || !services_.api)
        co_return;
    loadingVoices_ = true;
    voiceError_.reset();
    liveVoiceError_.reset();
    emit changed();
    // Another account's lists stop the loading here; its screen is already starting over.
    auto askingCalls = R::voices(*services_.api, QString::fromLatin1(R::callVoicesPath), token);
    auto takeCalls = [this](std::vector<AssistantVoice>& voices) { voices_ = std::move(voices); };
    // The message goes into voiceError_, the call list's own error, and the handler itself returns
    // no text.
    auto callsFailed = [this](const std::exception_ptr&) {
        voiceError_ = QString::fromLatin1(voicesFailedText);
        return std::optional<QString>();
    };
    auto listingCalls = read_.act(std::move(askingCalls), {}, std::move(takeCalls), std::move(callsFailed));
    // Only a stale outcome stops here. A failed call list still goes on to the live voices.
    if (co_await std::move(listingCalls) == StoreRead::Outcome::stale)
        co_return;
    auto askingLive = R::voices(*services_.api, QString::fromLatin1(R::liveVoicesPath), token);
    auto takeLive = [this](std::vector<AssistantVoice>& voices) {
        liveVoices_ = std::move(voices);
        loadingVoices_ = false;
    };
    // Clears loadingVoices_ just as the success handler does; otherwise the button would stay on
    // "Loading voices" after a failure.
    auto liveFailed = [this](const std::exception_ptr&) {
        liveVoiceError_ = QString::fromLatin1(liveVoicesFailedText);
        loadingVoices_ = false;
        return std::optional<QString>();
    };
    auto listingLive = read_.act(std::move(askingLive), {}, std::move(takeLive), std::move(liveFailed));
    co_await std::move(listingLive);
}

// Surrounding spaces do not count as a new name. A real rename sends nothing yet and asks for
// confirmation first.
void AssistantSettingsStore::saveTapped()
{
    if (trimmedWhitespaceAndNewlines(draft_.name) != saved_.name) {
        emit nameConfirmationRequested();
        return;
    }
    save(false);
}

// Returns without effect when signed out or while another save is running. An unconfirmed rename
// fails inside update() before any request and shows the save error.
QCoro::Task<> AssistantSettingsStore::save(bool confirmSessionReset)
{
    const auto current = token();
    if (!current || !services_.api || saving_)
        co_return;
    const QString token = *current;
    saving_ = true;
    read_.setError(std::nullopt);
    // The patch compares names exactly, so without trimming "Ada " would be sent as a change from
    // "Ada".
    draft_.name = trimmedWhitespaceAndNewlines(draft_.name).toString();
    emit changed();
    const AssistantPreferences before = saved_;
    // Fixed before the request, since apply overwrites saved_ and the comparison would then find
    // no difference.
    const bool renamed = draft_.name != before.name && confirmSessionReset;
    QPointer<ConversationStore> store = services_.store;
    // Saving ends whatever became of the change; only the same account takes its answer.
    auto updating = R::update(*services_.api, draft_, before, confirmSessionReset, token);
    // Runs before the code after the wait, so the old conversation is already reset when start()
    // is called below.
    auto apply = [this, renamed, store](AssistantPreferences& answer) {
        services_.appState->applyAssistantPreferences(answer);
        if (renamed && store) {
            // The backend started a new chat under the new name: the local one starts over with it.
            store->reset();
            services_.appState->incrementConversationResetVersion();
        }
        draft_ = answer;
        saved_ = answer;
    };
    auto fail = [](const std::exception_ptr&) { return std::optional<QString>(QString::fromLatin1(saveFailedText)); };
    auto saving = read_.act(std::move(updating), {}, std::move(apply), std::move(fail));
    // The store may be destroyed during the wait; no member is touched until ownerAlive() confirms
    // it is still there.
    auto saved = co_await guardedAwait(this, std::move(saving));
    if (!saved.ownerAlive())
        co_return;
    // The new chat starts only for an accepted, confirmed rename, and only if the conversation
    // store still exists.
    if (*saved == StoreRead::Outcome::applied && renamed && store) {
        auto starting = store->start(token);
        const auto started = co_await guardedAwait(this, std::move(starting));
        if (!started.ownerAlive())
            co_return;
    }
    // Reached after failures too, so another save becomes possible. After a rename it waits until
    // start() has finished.
    saving_ = false;
    emit changed();
}

AssistantVoiceSelectionStore::Inputs AssistantSettingsStore::pickerInputs() const
{
    return {liveVoices_, voices_, liveVoiceError_, voiceError_};
}

// Voice lists are dropped along with the preferences, so nothing from the previous account shows
// while the next one loads.
void AssistantSettingsStore::accountChanged()
{
    draft_ = AssistantPreferences{};
    saved_ = AssistantPreferences{};
    voices_.clear();
    liveVoices_.clear();
    loaded_ = false;
    emit changed();
}

} // namespace tessary
