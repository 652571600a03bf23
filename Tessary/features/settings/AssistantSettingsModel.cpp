/*
 * Holds the assistant settings twice, as a draft the user edits and as the last answer from the
 * backend, and moves data between them and the server. Loading fills both copies and then fetches
 * two voice lists; saving sends the difference and takes the answer as the new value of both.
 * Requests run as coroutines, so after a wait the code checks that the object still exists and
 * that the same account is signed in before it takes an answer.
 */
#include "Tessary/features/settings/AssistantSettingsModel.h"

#include "Tessary/api/APIClient.h"
#include "Tessary/features/settings/AssistantPreferencesRequests.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

namespace tessary {

namespace R = AssistantPreferencesRequests;

AssistantSettingsModel::AssistantSettingsModel(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
}

std::optional<QString> AssistantSettingsModel::token() const
{
    return services_.appState ? services_.appState->token() : std::nullopt;
}

// With nobody signed in this is false for every token, because an empty optional never equals a
// filled one.
bool AssistantSettingsModel::tokenIs(const QString& token) const
{
    return this->token() == std::optional<QString>(token);
}

bool AssistantSettingsModel::isValidName(const QString& name)
{
    return AssistantNameRule::isValid(name);
}

bool AssistantSettingsModel::nameValid() const
{
    return isValidName(draft_.name);
}

const QStringList& AssistantSettingsModel::colours()
{
    return AssistantColours::names();
}

QString AssistantSettingsModel::headerTitle() const
{
    return draft_.name.isEmpty() ? QStringLiteral("Your assistant") : draft_.name;
}

// Loading takes precedence over the label. A shared voice is looked up by its live id in the live
// list; two different voices read "Custom".
QString AssistantSettingsModel::voiceButtonTitle() const
{
    if (loadingVoices_)
        return QStringLiteral("Loading voices");
    const QString label = sharedVoiceID(draft_) ? AssistantVoiceRules::voiceName(draft_.live_voice_id, liveVoices_)
                                                : QStringLiteral("Custom");
    return QStringLiteral("Choose voice · ") + label;
}

// Compares the whole draft untrimmed, so even a trailing space in the name counts as unsaved until
// save() trims it.
QString AssistantSettingsModel::caption() const
{
    return draft_ == saved_ ? QStringLiteral("All changes saved") : QStringLiteral("You have unsaved changes");
}

// An unchanged name emits nothing, so a listener that writes the same text back on changed() does
// not start a loop.
void AssistantSettingsModel::setDraftName(const QString& name)
{
    if (draft_.name == name)
        return;
    draft_.name = name;
    emit changed();
}

void AssistantSettingsModel::setDraftColor(const QString& color)
{
    if (draft_.color == color)
        return;
    draft_.color = color;
    emit changed();
}

// Only the draft changes; the picked voices stay unsaved until save() succeeds.
void AssistantSettingsModel::applyPicked(const AssistantPreferences& preferences)
{
    draft_ = preferences;
    emit changed();
}

QCoro::Task<> AssistantSettingsModel::load()
{
    const auto current = token();
    if (!current || !services_.api)
        co_return;
    const QString token = *current;
    loaded_ = false;
    error_.reset();
    emit changed();
    // The object can be destroyed while the request is out, so self is tested before any member is
    // touched again.
    QPointer<AssistantSettingsModel> self(this);
    std::optional<AssistantPreferences> answer;
    try {
        answer = co_await R::load(*services_.api, token);
    } catch (const std::exception&) {
        answer.reset();
    }
    // Drops failures as well as answers for a previous account, so its error never shows to the
    // next one.
    if (!self || !tokenIs(token))
        co_return;
    if (!answer) {
        error_ = QString::fromLatin1(loadFailedText);
        emit changed();
        co_return;
    }
    // The token check above also proves that appState is set.
    services_.appState->applyAssistantPreferences(*answer);
    draft_ = *answer;
    saved_ = *answer;
    loaded_ = true;
    emit changed();
    co_await loadVoices(token);
}

// Asks for the call voices, then the live voices. Each list has its own error, so a failure of the
// first still lets the second load.
QCoro::Task<> AssistantSettingsModel::loadVoices(QString token)
{
    if (!tokenIs(token) || !services_.api)
        co_return;
    loadingVoices_ = true;
    voiceError_.reset();
    liveVoiceError_.reset();
    emit changed();
    QPointer<AssistantSettingsModel> self(this);
    std::optional<std::vector<AssistantVoice>> calls;
    try {
        calls = co_await R::voices(*services_.api, QString::fromLatin1(R::callVoicesPath), token);
    } catch (const std::exception&) {
        calls.reset();
    }
    if (!self)
        co_return;
    if (calls) {
        // Another account's list stops the loading here; its screen is already starting over.
        if (!tokenIs(token))
            co_return;
        voices_ = std::move(*calls);
    } else if (tokenIs(token)) {
        voiceError_ = QString::fromLatin1(voicesFailedText);
    }
    emit changed();
    std::optional<std::vector<AssistantVoice>> live;
    try {
        live = co_await R::voices(*services_.api, QString::fromLatin1(R::liveVoicesPath), token);
    } catch (const std::exception&) {
        live.reset();
    }
    if (!self || !tokenIs(token))
        co_return;
    if (live)
        liveVoices_ = std::move(*live);
    else
        liveVoiceError_ = QString::fromLatin1(liveVoicesFailedText);
    // Cleared only after the second list, whether that one arrived or failed.
    loadingVoices_ = false;
    emit changed();
}

// With "Ada" saved, "Ada " goes straight to save(false), while "Bea" only asks for confirmation;
// the new name is sent by save(true).
void AssistantSettingsModel::saveTapped()
{
    if (trimmedWhitespaceAndNewlines(draft_.name) != saved_.name) {
        emit nameConfirmationRequested();
        return;
    }
    save(false);
}

QCoro::Task<> AssistantSettingsModel::save(bool confirmSessionReset)
{
    const auto current = token();
    if (!current || !services_.api || saving_)
        co_return;
    const QString token = *current;
    saving_ = true;
    error_.reset();
    // Trimmed before the comparison below and before the patch is built, so both see the same
    // name.
    draft_.name = trimmedWhitespaceAndNewlines(draft_.name).toString();
    emit changed();
    const AssistantPreferences before = saved_;
    // Worked out before the wait, because saved_ takes the new name once the answer arrives.
    const bool renamed = draft_.name != before.name && confirmSessionReset;
    QPointer<AssistantSettingsModel> self(this);
    std::optional<AssistantPreferences> answer;
    try {
        answer = co_await R::update(*services_.api, draft_, before, confirmSessionReset, token);
    } catch (const std::exception&) {
        answer.reset();
    }
    if (!self)
        co_return;
    // Saving ends in either case, but the error text is set only if the account is still the one
    // that saved.
    if (!answer || !tokenIs(token)) {
        if (!answer && tokenIs(token))
            error_ = QString::fromLatin1(saveFailedText);
        saving_ = false;
        emit changed();
        co_return;
    }
    services_.appState->applyAssistantPreferences(*answer);
    QPointer<ConversationStore> store = services_.store;
    if (renamed && store) {
        // The backend started a new chat under the new name: the local one starts over with it.
        store->reset();
        services_.appState->incrementConversationResetVersion();
    }
    draft_ = *answer;
    saved_ = *answer;
    // Announced before the new chat starts, so listeners see the saved name while saving_ is still
    // set.
    emit changed();
    if (renamed && store)
        co_await store->start(token);
    // Starting the chat was another wait, so the object may have gone in the meantime.
    if (!self)
        co_return;
    saving_ = false;
    emit changed();
}

AssistantVoiceSelectionModel::Inputs AssistantSettingsModel::pickerInputs() const
{
    return {liveVoices_, voices_, liveVoiceError_, voiceError_};
}

// Emptying both copies together leaves no unsaved changes from the previous account. Requests
// still under way are stopped by their token checks.
void AssistantSettingsModel::accountChanged()
{
    draft_ = AssistantPreferences{};
    saved_ = AssistantPreferences{};
    voices_.clear();
    liveVoices_.clear();
    loaded_ = false;
    emit changed();
}

} // namespace tessary
