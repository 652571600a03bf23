#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <array>

namespace tessary {

// What a dictation telemetry observation is about; the raw value is the analytics event name.
enum class RoradedEvent { activation, dictation, insertion, transport };

// How the observed step ended.
enum class RoradedOutcome {
    succeeded,
    failed,
    cancelled,
    skipped,
    ready,
    returned,
    started,
    tapped,
    opened,
    autoStarted,
    fallback,
};

// Why a step was skipped or failed.
enum class RoradedReason {
    accountChanged,
    keyboardRecreated,
    documentChanged,
    expired,
    notActivated,
    notVisible,
    missingHeartbeat,
    staleHeartbeat,
    idleExpired,
    wrongSource,
    appLinkRejected,
    notCompleted,
    destinationUnknown,
    microphoneDenied,
    recording,
    interrupted,
    noSpeech,
    transcription,
    connection,
    signedOut,
    accessDenied,
    rateLimited,
    unavailable,
    cancelled,
};

// How the audio reached transcription.
enum class RoradedTransport { websocket, httpUpload, httpRecovery };

namespace json {

template <>
struct EnumStrings<RoradedEvent> {
    using E = RoradedEvent;
    static constexpr std::array values{
        std::pair{E::activation, "roraded_activation"}, std::pair{E::dictation, "roraded_dictation"},
        std::pair{E::insertion, "roraded_insertion"}, std::pair{E::transport, "roraded_transport"}};
};

template <>
struct EnumStrings<RoradedOutcome> {
    using E = RoradedOutcome;
    static constexpr std::array values{std::pair{E::succeeded, "succeeded"}, std::pair{E::failed, "failed"},
                                       std::pair{E::cancelled, "cancelled"}, std::pair{E::skipped, "skipped"},
                                       std::pair{E::ready, "ready"},         std::pair{E::returned, "returned"},
                                       std::pair{E::started, "started"},     std::pair{E::tapped, "tapped"},
                                       std::pair{E::opened, "opened"},       std::pair{E::autoStarted, "autoStarted"},
                                       std::pair{E::fallback, "fallback"}};
};

template <>
struct EnumStrings<RoradedReason> {
    using E = RoradedReason;
    static constexpr std::array values{std::pair{E::accountChanged, "accountChanged"},
                                       std::pair{E::keyboardRecreated, "keyboardRecreated"},
                                       std::pair{E::documentChanged, "documentChanged"},
                                       std::pair{E::expired, "expired"},
                                       std::pair{E::notActivated, "notActivated"},
                                       std::pair{E::notVisible, "notVisible"},
                                       std::pair{E::missingHeartbeat, "missingHeartbeat"},
                                       std::pair{E::staleHeartbeat, "staleHeartbeat"},
                                       std::pair{E::idleExpired, "idleExpired"},
                                       std::pair{E::wrongSource, "wrongSource"},
                                       std::pair{E::appLinkRejected, "appLinkRejected"},
                                       std::pair{E::notCompleted, "notCompleted"},
                                       std::pair{E::destinationUnknown, "destinationUnknown"},
                                       std::pair{E::microphoneDenied, "microphoneDenied"},
                                       std::pair{E::recording, "recording"},
                                       std::pair{E::interrupted, "interrupted"},
                                       std::pair{E::noSpeech, "noSpeech"},
                                       std::pair{E::transcription, "transcription"},
                                       std::pair{E::connection, "connection"},
                                       std::pair{E::signedOut, "signedOut"},
                                       std::pair{E::accessDenied, "accessDenied"},
                                       std::pair{E::rateLimited, "rateLimited"},
                                       std::pair{E::unavailable, "unavailable"},
                                       std::pair{E::cancelled, "cancelled"}};
};

template <>
struct EnumStrings<RoradedTransport> {
    using E = RoradedTransport;
    static constexpr std::array values{std::pair{E::websocket, "websocket"}, std::pair{E::httpUpload, "http_upload"},
                                       std::pair{E::httpRecovery, "http_recovery"}};
};

} // namespace json

} // namespace tessary
