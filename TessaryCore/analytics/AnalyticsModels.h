/*
 * Defines the names an analytics event is built from and the typed values it carries, before any
 * of it becomes JSON. Code fills an AnalyticsEvent with AnalyticsPropertyKey and AnalyticsValue
 * pairs; wireProperties and makeCaptureEvent then carry it over to the wire types of
 * AnalyticsWireModels.h. The EnumStrings tables tie the enumerators to their wire texts, and
 * analyticsRawValue and analyticsFromRawValue read those tables in the two directions. Adding a
 * case therefore takes two edits, one in the enum and one in its table.
 */
#pragma once

#include "TessaryCore/analytics/AnalyticsWireModels.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <variant>

namespace tessary {

// The analytics vocabulary. The raw texts are the names on the wire.

enum class AnalyticsScreen {
    welcomeSignUp,
    verifyCode,
    onboardingNotifications,
    chat,
    settings,
    contactSupport,
    profile,
    notifications,
    billingAddresses,
    addIdentifier
};

// The enumerators are spelled exactly as the events are named on the wire, unlike the camel-case
// screens and property keys, because their table below gives no separate texts. Renaming one here
// changes what is sent.
enum class AnalyticsEventName {
    screenshot_taken,
    send_code_tapped,
    resend_code_tapped,
    verify_code_tapped,
    delete_account_tapped,
    sign_out_tapped,
    ios_voice_lifecycle,
    mac_dictation_lifecycle,
    mini_app_opened,
    link_oauth_diagnostic,
    mini_app_data_request_completed,
    mini_app_initial_load_completed,
    quibb_header_status_displayed
};

// The declaration order is also the sort order of AnalyticsEvent::properties, a std::map over this
// enum. It does not reach the wire, where the object is a map sorted by key text, so a new key can
// go anywhere.
enum class AnalyticsPropertyKey {
    screen,
    flow,
    surface,
    // A load visit limits this to its known identifiers or "other", while a timed data request
    // takes it from its path table. The two sets differ: "connections" occurs only in the path
    // table.
    destination,
    provider,
    selectedTab,
    authMethod,
    hasExistingValue,
    mode,
    // The set of texts depends on the event: a data request reports, for example, "decoded" or
    // "http_error", and a load visit reports an Outcome text such as "ready".
    status,
    source,
    authenticated,
    statusLabel,
    statusVisible,
    busy,
    sessionID,
    turnID,
    viewID,
    sequence,
    observedAt,
    activityKind,
    avatarReaction,
    avatarLifecycle,
    avatarProp,
    reducedMotion,
    callID,
    attemptID,
    // Milliseconds as a real number. Both mini app events compute it from uptime seconds and hold
    // it at zero or above.
    elapsedMS,
    stage,
    // For a timed data request this is the matched table path, not the full request path, so
    // identifiers further along the path stay out of the event.
    operation,
    requestID,
    metricsAvailable,
    sessionCallMS,
    taskMS,
    taskToFetchMS,
    dnsMS,
    connectMS,
    tlsMS,
    requestMS,
    firstByteMS,
    responseMS,
    fetchToRequestMS,
    decodeMS,
    httpStatus,
    networkErrorCode,
    transactionCount,
    redirectCount,
    reusedConnection,
    networkProtocol,
    backgroundedDuringRequest,
    appVersion,
    appBuild,
    errorCode,
    errorDomain,
    osVersion,
    installationID,
    installationLocation,
    microphoneState,
    accessibilityAllowed,
    shortcutState,
    shortcutTrigger
};

namespace json {
template <>
struct EnumStrings<AnalyticsScreen> {
    // The array type is deduced, so all rows must be pairs of the same type: the enum and a const
    // char*. A row with another text type would not compile.
    static constexpr std::array values{
        std::pair{AnalyticsScreen::welcomeSignUp, "welcome_sign_up"},
        std::pair{AnalyticsScreen::verifyCode, "verify_code"},
        std::pair{AnalyticsScreen::onboardingNotifications, "onboarding_notifications"},
        std::pair{AnalyticsScreen::chat, "chat"},
        std::pair{AnalyticsScreen::settings, "settings"},
        std::pair{AnalyticsScreen::contactSupport, "contact_support"},
        std::pair{AnalyticsScreen::profile, "profile"},
        std::pair{AnalyticsScreen::notifications, "notifications"},
        std::pair{AnalyticsScreen::billingAddresses, "billing_addresses"},
        std::pair{AnalyticsScreen::addIdentifier, "add_identifier"},
    };
};
template <>
struct EnumStrings<AnalyticsEventName> {
    // The macro gets bare enumerators, so an event left out of this list has no text even though
    // the enum compiles.
    TESSARY_ENUM_STRINGS(AnalyticsEventName, screenshot_taken, send_code_tapped, resend_code_tapped, verify_code_tapped,
                         delete_account_tapped, sign_out_tapped, ios_voice_lifecycle, mac_dictation_lifecycle,
                         mini_app_opened, link_oauth_diagnostic, mini_app_data_request_completed,
                         mini_app_initial_load_completed, quibb_header_status_displayed)
};
template <>
struct EnumStrings<AnalyticsPropertyKey> {
    // Written out by hand because the key spellings do not follow one mechanical rule: sessionID
    // becomes "session_id" and taskToFetchMS becomes "task_to_fetch_ms", where splitting at each
    // capital would give "session_i_d". Check the text itself when adding a row, since a
    // misspelling compiles and goes out as a different property.
    static constexpr std::array values{
        std::pair{AnalyticsPropertyKey::screen, "screen"},
        std::pair{AnalyticsPropertyKey::flow, "flow"},
        std::pair{AnalyticsPropertyKey::surface, "surface"},
        std::pair{AnalyticsPropertyKey::destination, "destination"},
        std::pair{AnalyticsPropertyKey::provider, "provider"},
        std::pair{AnalyticsPropertyKey::selectedTab, "selected_tab"},
        std::pair{AnalyticsPropertyKey::authMethod, "auth_method"},
        std::pair{AnalyticsPropertyKey::hasExistingValue, "has_existing_value"},
        std::pair{AnalyticsPropertyKey::mode, "mode"},
        std::pair{AnalyticsPropertyKey::status, "status"},
        std::pair{AnalyticsPropertyKey::source, "source"},
        std::pair{AnalyticsPropertyKey::authenticated, "authenticated"},
        std::pair{AnalyticsPropertyKey::statusLabel, "status_label"},
        std::pair{AnalyticsPropertyKey::statusVisible, "status_visible"},
        std::pair{AnalyticsPropertyKey::busy, "busy"},
        std::pair{AnalyticsPropertyKey::sessionID, "session_id"},
        std::pair{AnalyticsPropertyKey::turnID, "turn_id"},
        std::pair{AnalyticsPropertyKey::viewID, "view_id"},
        std::pair{AnalyticsPropertyKey::sequence, "sequence"},
        std::pair{AnalyticsPropertyKey::observedAt, "observed_at"},
        std::pair{AnalyticsPropertyKey::activityKind, "activity_kind"},
        std::pair{AnalyticsPropertyKey::avatarReaction, "avatar_reaction"},
        std::pair{AnalyticsPropertyKey::avatarLifecycle, "avatar_lifecycle"},
        std::pair{AnalyticsPropertyKey::avatarProp, "avatar_prop"},
        std::pair{AnalyticsPropertyKey::reducedMotion, "reduced_motion"},
        std::pair{AnalyticsPropertyKey::callID, "call_id"},
        std::pair{AnalyticsPropertyKey::attemptID, "attempt_id"},
        std::pair{AnalyticsPropertyKey::elapsedMS, "elapsed_ms"},
        std::pair{AnalyticsPropertyKey::stage, "stage"},
        std::pair{AnalyticsPropertyKey::operation, "operation"},
        std::pair{AnalyticsPropertyKey::requestID, "request_id"},
        std::pair{AnalyticsPropertyKey::metricsAvailable, "metrics_available"},
        std::pair{AnalyticsPropertyKey::sessionCallMS, "session_call_ms"},
        std::pair{AnalyticsPropertyKey::taskMS, "task_ms"},
        std::pair{AnalyticsPropertyKey::taskToFetchMS, "task_to_fetch_ms"},
        std::pair{AnalyticsPropertyKey::dnsMS, "dns_ms"},
        std::pair{AnalyticsPropertyKey::connectMS, "connect_ms"},
        std::pair{AnalyticsPropertyKey::tlsMS, "tls_ms"},
        std::pair{AnalyticsPropertyKey::requestMS, "request_ms"},
        std::pair{AnalyticsPropertyKey::firstByteMS, "first_byte_ms"},
        std::pair{AnalyticsPropertyKey::responseMS, "response_ms"},
        std::pair{AnalyticsPropertyKey::fetchToRequestMS, "fetch_to_request_ms"},
        std::pair{AnalyticsPropertyKey::decodeMS, "decode_ms"},
        std::pair{AnalyticsPropertyKey::httpStatus, "http_status"},
        std::pair{AnalyticsPropertyKey::networkErrorCode, "network_error_code"},
        std::pair{AnalyticsPropertyKey::transactionCount, "transaction_count"},
        std::pair{AnalyticsPropertyKey::redirectCount, "redirect_count"},
        std::pair{AnalyticsPropertyKey::reusedConnection, "reused_connection"},
        std::pair{AnalyticsPropertyKey::networkProtocol, "network_protocol"},
        std::pair{AnalyticsPropertyKey::backgroundedDuringRequest, "backgrounded_during_request"},
        std::pair{AnalyticsPropertyKey::appVersion, "app_version"},
        std::pair{AnalyticsPropertyKey::appBuild, "app_build"},
        std::pair{AnalyticsPropertyKey::errorCode, "error_code"},
        std::pair{AnalyticsPropertyKey::errorDomain, "error_domain"},
        std::pair{AnalyticsPropertyKey::osVersion, "os_version"},
        std::pair{AnalyticsPropertyKey::installationID, "installation_id"},
        std::pair{AnalyticsPropertyKey::installationLocation, "installation_location"},
        std::pair{AnalyticsPropertyKey::microphoneState, "microphone_state"},
        std::pair{AnalyticsPropertyKey::accessibilityAllowed, "accessibility_allowed"},
        std::pair{AnalyticsPropertyKey::shortcutState, "shortcut_state"},
        std::pair{AnalyticsPropertyKey::shortcutTrigger, "shortcut_trigger"},
    };
};
} // namespace json

// Raw text of a case, and the case of an exact raw text (absent otherwise).
template <json::StringEnum E>
QString analyticsRawValue(E value)
{
    // Latin-1 is enough because the table texts are plain ASCII; a text outside Latin-1 would come
    // out garbled here.
    return QString::fromLatin1(json::enumToString(value));
}

template <json::StringEnum E>
std::optional<E> analyticsFromRawValue(QStringView raw)
{
    // The type argument must be spelled out, since E occurs only in the return type and cannot be
    // deduced from the text.
    return json::enumFromString<E>(raw);
}

// A property value as code reports it. No equality of its own.
class AnalyticsValue {
public:
    // The order must match the alternatives of Storage, because kind() casts the variant index
    // straight to this enum. Inserting or moving an entry in just one of the two lists makes
    // values report the wrong kind.
    enum class Kind { string, boolean, integer, real, uuid };

    // The named factories fix the kind at the call: an int passed to fromInt is widened to qint64
    // and stored as an integer, and the same number passed to fromDouble is stored as a real.
    static AnalyticsValue fromString(QString value) { return AnalyticsValue(std::move(value)); }
    static AnalyticsValue fromBool(bool value) { return AnalyticsValue(value); }
    static AnalyticsValue fromInt(qint64 value) { return AnalyticsValue(value); }
    static AnalyticsValue fromDouble(double value) { return AnalyticsValue(value); }
    // Kept as a QUuid, so the kind stays uuid until jsonValue turns it into text. The wire value
    // has no UUID kind.
    static AnalyticsValue fromUuid(const QUuid& value) { return AnalyticsValue(value); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    // A UUID goes out as its lower-case text.
    AnalyticsJSONValue jsonValue() const;
    // Text of a string or UUID; nothing for the other kinds.
    std::optional<QString> stringValue() const;
    // Only a flag answers; nothing is converted.
    std::optional<bool> boolValue() const;

private:
    using Storage = std::variant<QString, bool, qint64, double, QUuid>;
    // Private, so the factories are the way in, and there is no default constructor. As a result
    // operator[] on a map of these values does not compile; use emplace, find or at.
    explicit AnalyticsValue(Storage value) : value_(std::move(value)) { }
    Storage value_;
};

// Filled by brace initialisation with the name first. The name has no default, so an event
// declared without an initialiser holds an indeterminate one.
struct AnalyticsEvent {
    AnalyticsEventName name;
    // Holds one value per key. A second emplace with the same key is ignored and the first value
    // stays, which matters to code that adds properties one at a time.
    std::map<AnalyticsPropertyKey, AnalyticsValue> properties;

    // Every property, keyed by its raw text.
    AnalyticsJSONValue::Object wireProperties() const;
};

// The capture record of an event: its name, properties, moment and id in wire form.
PostHogCaptureEvent makeCaptureEvent(const AnalyticsEvent& event, const QString& distinctID, const QDateTime& moment,
                                     const QUuid& uuid);

} // namespace tessary
