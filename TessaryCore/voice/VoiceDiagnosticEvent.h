#pragma once

#include "TessaryCore/json/JsonCodec.h"
#include "TessaryCore/net/APIError.h"

#include <QString>

#include <exception>
#include <map>
#include <optional>

namespace tessary {

// One step of a voice call's life as the diagnostics reporter records and posts it. The JSON
// keys are the field names.
struct VoiceDiagnosticEvent {
    // The phase of the call.
    enum class Stage { permission, offer, server, answer, live, close };

    // What happened; the wire text is the case name.
    enum class Name {
        start_requested,
        permission_granted,
        permission_denied,
        offer_ready,
        server_ready,
        live_ready,
        startup_failed,
        connection_timeout,
        disconnected,
        provider_closed,
        mute_changed,
        end_requested,
        close_confirmed,
        close_failed,
        media_sample,
        transport_changed,
        audio_changed,
    };

    Name name = Name::start_requested;
    qint64 sequence = 0;
    qint64 elapsed_ms = 0;
    Stage stage = Stage::permission;
    std::map<QString, double> metrics;
    std::optional<QString> ice_state{};
    std::optional<QString> channel_state{};
    std::optional<QString> audio_route{};
    std::optional<QString> audio_state{};
    std::optional<QString> network_path{};

    bool operator==(const VoiceDiagnosticEvent&) const = default;

    // The event that reports a failed step: "http_status" for an HTTP answer (401 for an expired
    // session), else "error_code" of the error (of the wrapped error for a decoding or network
    // failure). Sequence, time and stage are left for the reporter to stamp.
    static VoiceDiagnosticEvent failure(Name name, const ErrorValue& error);
    static VoiceDiagnosticEvent failure(Name name, const std::exception& error);

    TESSARY_JSON_FIELDS(VoiceDiagnosticEvent, name, sequence, elapsed_ms, stage, metrics, ice_state, channel_state,
                        audio_route, audio_state, network_path)
};

namespace json {

template <>
struct EnumStrings<VoiceDiagnosticEvent::Stage> {
    TESSARY_ENUM_STRINGS(VoiceDiagnosticEvent::Stage, permission, offer, server, answer, live, close)
};

template <>
struct EnumStrings<VoiceDiagnosticEvent::Name> {
    TESSARY_ENUM_STRINGS(VoiceDiagnosticEvent::Name, start_requested, permission_granted, permission_denied,
                         offer_ready, server_ready, live_ready, startup_failed, connection_timeout, disconnected,
                         provider_closed, mute_changed, end_requested, close_confirmed, close_failed, media_sample,
                         transport_changed, audio_changed)
};

} // namespace json

} // namespace tessary
