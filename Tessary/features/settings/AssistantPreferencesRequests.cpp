/*
 * Reduces edited assistant preferences to the fields that changed and sends the requests that read
 * them, change them and list voices. No state is kept between calls, so the caller supplies the
 * token and both versions of the preferences. A change passes through the patch first, and an
 * unconfirmed rename ends there, before a request is made.
 */
#include "Tessary/features/settings/AssistantPreferencesRequests.h"

#include "Tessary/api/APIClient.h"
#include "TessaryCore/base/TextTrim.h"

namespace tessary {

std::optional<QString> sharedVoiceID(const AssistantPreferences& preferences)
{
    return AssistantVoiceRules::sharedVoiceID(preferences.voice_id, preferences.live_voice_id);
}

AssistantPreferencesPatch AssistantPreferencesPatch::make(const AssistantPreferences& next,
                                                          const AssistantPreferences& current, bool confirmSessionReset)
{
    // The trimmed name decides whether this is a rename: "Ada " against a current "Ada" needs no
    // confirmation, "Bea" does.
    const bool renamed = trimmedWhitespaceAndNewlines(next.name) != current.name;
    if (renamed && !confirmSessionReset)
        throw AssistantPreferencesSaveError(AssistantPreferencesSaveError::Kind::confirmationRequired);
    AssistantPreferencesPatch patch;
    if (next.name != current.name)
        patch.name = next.name;
    if (next.color != current.color)
        patch.color = next.color;
    // Going from voices a/a to b/b sends only shared_voice_id b; going from a/a to a/b sends only
    // live_voice_id b.
    if (next.voice_id != current.voice_id || next.live_voice_id != current.live_voice_id) {
        // A pair that is one voice travels as that voice, so the backend keeps both in step.
        if (const auto shared = sharedVoiceID(next)) {
            patch.shared_voice_id = shared;
        } else {
            if (next.voice_id != current.voice_id)
                patch.voice_id = next.voice_id;
            if (next.live_voice_id != current.live_voice_id)
                patch.live_voice_id = next.live_voice_id;
        }
    }
    // Set only for a rename; a confirmation given without one adds nothing to the body.
    if (renamed)
        patch.confirm_session_reset = true;
    return patch;
}

namespace AssistantPreferencesRequests {

QCoro::Task<AssistantPreferences> load(APIClient& api, QString token)
{
    auto pending = api.get<AssistantPreferences>(QString::fromLatin1(preferencesPath), {}, std::move(token));
    co_return co_await std::move(pending);
}

// As this is a coroutine, an exception from make() surfaces where the task is awaited, not at the
// call.
QCoro::Task<AssistantPreferences> update(APIClient& api, AssistantPreferences next, AssistantPreferences current,
                                         bool confirmSessionReset, QString token)
{
    const AssistantPreferencesPatch patch = AssistantPreferencesPatch::make(next, current, confirmSessionReset);
    auto pending = api.patch<AssistantPreferences>(QString::fromLatin1(preferencesPath), patch, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<AssistantVoice>> voices(APIClient& api, QString path, QString token)
{
    auto pending = api.get<AssistantVoicesResponse>(std::move(path), {}, std::move(token));
    co_return (co_await std::move(pending)).voices;
}

} // namespace AssistantPreferencesRequests

} // namespace tessary
