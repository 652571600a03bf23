/*
 * Gives the account calls their JSON bodies: signing in by one-time code, deleting the account,
 * registering a device, and reading or patching the profile. A sign-in sends an address in
 * AuthSendCodeRequest, then the same address with the code in AuthVerifyRequest, and gets a token
 * and user id back. The structs are plain data whose field lists drive the JSON codec, so treat
 * renaming a listed member as a change to the wire format.
 */
#pragma once

#include "TessaryCore/base/AppBundle.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace tessary {

struct AuthSendCodeRequest {
    // The two factories fill exactly one of email and phone; filling the struct by hand does not
    // enforce that.
    std::optional<QString> email;
    std::optional<QString> phone;

    static AuthSendCodeRequest withEmail(QString email) { return {std::move(email), std::nullopt}; }
    static AuthSendCodeRequest withPhone(QString phone) { return {std::nullopt, std::move(phone)}; }

    TESSARY_JSON_FIELDS(AuthSendCodeRequest, email, phone)
};

struct AuthSendCodeResponse {
    bool ok = false;
    qint64 expires_in_seconds = 0;
    std::optional<QString> dev_code;

    TESSARY_JSON_FIELDS(AuthSendCodeResponse, ok, expires_in_seconds, dev_code)
};

struct AuthVerifyRequest {
    // The factories fill members by position, and email and phone share a type, so swapping these
    // two declarations would still compile but send the address under the wrong key.
    std::optional<QString> email;
    std::optional<QString> phone;
    QString code;

    static AuthVerifyRequest withEmail(QString email, QString code)
    {
        return {std::move(email), std::nullopt, std::move(code)};
    }
    static AuthVerifyRequest withPhone(QString phone, QString code)
    {
        return {std::nullopt, std::move(phone), std::move(code)};
    }

    TESSARY_JSON_FIELDS(AuthVerifyRequest, email, phone, code)
};

struct AuthVerifyResponse {
    QString token;
    QUuid user_id;

    TESSARY_JSON_FIELDS(AuthVerifyResponse, token, user_id)
};

struct DeleteAccountResponse {
    // Both flags start false, so a default-built response never reads as a finished deletion.
    bool ok = false;
    bool deleted = false;

    TESSARY_JSON_FIELDS(DeleteAccountResponse, ok, deleted)
};

struct DeviceRegisterRequest {
    std::optional<QString> previous_binding;
    QString apns_token;
    QString platform;
    QString environment;

    TESSARY_JSON_FIELDS(DeviceRegisterRequest, previous_binding, apns_token, platform, environment)
};

struct DeviceRegisterResponse {
    QUuid id;
    QString binding_key;

    TESSARY_JSON_FIELDS(DeviceRegisterResponse, id, binding_key)
};

// No key is required: missing or null keys keep the values below.
struct ProfileResponse {
    bool access_allowed = false;
    std::optional<QString> email;
    std::optional<QString> suggested_email;
    std::optional<QString> phone;
    bool quibb_notifications_enabled = true;
    bool quibb_notification_previews_enabled = true;

    // The plain bools use fieldOr to keep their defaults, while the optionals simply stay empty:
    // an empty object gives no access, no addresses and both notification switches on.
    static constexpr auto jsonFields()
    {
        using S = ProfileResponse;
        return std::tuple{
            json::fieldOr("access_allowed", &S::access_allowed),
            json::field("email", &S::email),
            json::field("suggested_email", &S::suggested_email),
            json::field("phone", &S::phone),
            json::fieldOr("quibb_notifications_enabled", &S::quibb_notifications_enabled),
            json::fieldOr("quibb_notification_previews_enabled", &S::quibb_notification_previews_enabled)};
    }
};

// Only the present fields are written: a patch carries exactly the changes it names.
struct ProfilePatchRequest {
    std::optional<QString> email;
    std::optional<QString> email_code;
    std::optional<QString> phone;
    std::optional<QString> phone_code;
    // Three states: absent leaves the setting out of the patch, while false is a present value and
    // is written as a change.
    std::optional<bool> quibb_notifications_enabled;
    std::optional<bool> quibb_notification_previews_enabled;

    TESSARY_JSON_FIELDS(ProfilePatchRequest, email, email_code, phone, phone_code, quibb_notifications_enabled,
                        quibb_notification_previews_enabled)
};

struct EmptyRequestBody {
    static constexpr auto jsonFields() { return std::tuple{}; }
};

// The version headers sent with every request; no JSON form.
struct APIClientAppVersionHeaders {
    std::optional<QString> version;
    std::optional<QString> build;

    static APIClientAppVersionHeaders current(const AppBundle& bundle = AppBundle::main());
};

// A bundle value by key, trimmed; absent when missing, not a text, or blank.
std::optional<QString> trimmedInfoValue(const QString& key, const AppBundle& bundle);

} // namespace tessary
