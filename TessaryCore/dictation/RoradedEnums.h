/*
 * Defines the vocabulary of dictation telemetry and ties each value to the text that represents
 * it. The enumerations come first, and the EnumStrings specialisations after them supply the texts
 * that the JSON helpers look up. Those lists are written by hand, so a new enumerator needs an
 * entry in its list as well.
 */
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
    // Also the fallback of quilletProblemReason for a value it does not recognise.
    transcription,
    connection,
    signedOut,
    // Stands for QuilletAPIProblem::access, the one problem whose reason has a different name.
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
    // Written as pairs because the texts differ from the enumerator names: `activation` becomes
    // "roraded_activation", which QuilletAnalytics puts in an event's "event" field. Renaming an
    // enumerator leaves the text alone.
    static constexpr std::array values{
        std::pair{E::activation, "roraded_activation"}, std::pair{E::dictation, "roraded_dictation"},
        std::pair{E::insertion, "roraded_insertion"}, std::pair{E::transport, "roraded_transport"}};
};

template <>
struct EnumStrings<RoradedOutcome> {
    TESSARY_ENUM_STRINGS(RoradedOutcome, succeeded, failed, cancelled, skipped, ready, returned, started, tapped,
                         opened, autoStarted, fallback)
};

template <>
struct EnumStrings<RoradedReason> {
    TESSARY_ENUM_STRINGS(RoradedReason, accountChanged, keyboardRecreated, documentChanged, expired, notActivated,
                         notVisible, missingHeartbeat, staleHeartbeat, idleExpired, wrongSource, appLinkRejected,
                         notCompleted, destinationUnknown, microphoneDenied, recording, interrupted, noSpeech,
                         transcription, connection, signedOut, accessDenied, rateLimited, unavailable, cancelled)
};

template <>
struct EnumStrings<RoradedTransport> {
    using E = RoradedTransport;
    // Pairs again, since the texts use underscores where the enumerators use capitals:
    // `httpUpload` is written "http_upload".
    static constexpr std::array values{std::pair{E::websocket, "websocket"}, std::pair{E::httpUpload, "http_upload"},
                                       std::pair{E::httpRecovery, "http_recovery"}};
};

} // namespace json

} // namespace tessary
