#pragma once

#include "TessaryCore/account/AssistantPreferences.h"
#include "TessaryCore/account/AssistantVoice.h"

#include <QCoroTask>

#include <stdexcept>

namespace tessary {

class APIClient;

// The live voice when both voices of these preferences are one and the same voice, else none.
std::optional<QString> sharedVoiceID(const AssistantPreferences& preferences);

// The body of a change: only what differs from the current value.
struct AssistantPreferencesPatch {
    std::optional<QString> name;
    std::optional<QString> color;
    std::optional<QString> voice_id;
    std::optional<QString> live_voice_id;
    std::optional<QString> shared_voice_id;
    std::optional<bool> confirm_session_reset;

    bool operator==(const AssistantPreferencesPatch&) const = default;

    // Throws AssistantPreferencesSaveError when the name changes without confirmation.
    static AssistantPreferencesPatch make(const AssistantPreferences& next, const AssistantPreferences& current,
                                          bool confirmSessionReset);

    TESSARY_JSON_FIELDS(AssistantPreferencesPatch, name, color, voice_id, live_voice_id, shared_voice_id,
                        confirm_session_reset)
};

// A new name without the caller's word that a new chat may start.
class AssistantPreferencesSaveError : public std::runtime_error {
public:
    enum class Kind { confirmationRequired };
    explicit AssistantPreferencesSaveError(Kind kind) : std::runtime_error("confirmation required"), kind_(kind) { }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

namespace AssistantPreferencesRequests {

inline constexpr const char* preferencesPath = "/auth/assistant-preferences";
inline constexpr const char* callVoicesPath = "/auth/assistant-voices";
inline constexpr const char* liveVoicesPath = "/auth/assistant-live-voices";

QCoro::Task<AssistantPreferences> load(APIClient& api, QString token);
QCoro::Task<AssistantPreferences> update(APIClient& api, AssistantPreferences next, AssistantPreferences current,
                                         bool confirmSessionReset, QString token);
QCoro::Task<std::vector<AssistantVoice>> voices(APIClient& api, QString path, QString token);

} // namespace AssistantPreferencesRequests

} // namespace tessary
