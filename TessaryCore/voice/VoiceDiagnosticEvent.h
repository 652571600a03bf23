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

    static constexpr auto jsonFields()
    {
        using S = VoiceDiagnosticEvent;
        return std::tuple{json::field("name", &S::name),
                          json::field("sequence", &S::sequence),
                          json::field("elapsed_ms", &S::elapsed_ms),
                          json::field("stage", &S::stage),
                          json::field("metrics", &S::metrics),
                          json::field("ice_state", &S::ice_state),
                          json::field("channel_state", &S::channel_state),
                          json::field("audio_route", &S::audio_route),
                          json::field("audio_state", &S::audio_state),
                          json::field("network_path", &S::network_path)};
    }
};

namespace json {

template <>
struct EnumStrings<VoiceDiagnosticEvent::Stage> {
    using E = VoiceDiagnosticEvent::Stage;
    static constexpr std::array values{
        std::pair{E::permission, "permission"}, std::pair{E::offer, "offer"}, std::pair{E::server, "server"},
        std::pair{E::answer, "answer"},         std::pair{E::live, "live"},   std::pair{E::close, "close"}};
};

template <>
struct EnumStrings<VoiceDiagnosticEvent::Name> {
    using E = VoiceDiagnosticEvent::Name;
    static constexpr std::array values{
        std::pair{E::start_requested, "start_requested"},     std::pair{E::permission_granted, "permission_granted"},
        std::pair{E::permission_denied, "permission_denied"}, std::pair{E::offer_ready, "offer_ready"},
        std::pair{E::server_ready, "server_ready"},           std::pair{E::live_ready, "live_ready"},
        std::pair{E::startup_failed, "startup_failed"},       std::pair{E::connection_timeout, "connection_timeout"},
        std::pair{E::disconnected, "disconnected"},           std::pair{E::provider_closed, "provider_closed"},
        std::pair{E::mute_changed, "mute_changed"},           std::pair{E::end_requested, "end_requested"},
        std::pair{E::close_confirmed, "close_confirmed"},     std::pair{E::close_failed, "close_failed"},
        std::pair{E::media_sample, "media_sample"},           std::pair{E::transport_changed, "transport_changed"},
        std::pair{E::audio_changed, "audio_changed"},
    };
};

} // namespace json

} // namespace tessary
