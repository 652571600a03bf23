#pragma once

#include "TessaryCore/base/AppBundle.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace tessary {

struct AuthSendCodeRequest {
    std::optional<QString> email;
    std::optional<QString> phone;

    static AuthSendCodeRequest withEmail(QString email) { return {std::move(email), std::nullopt}; }
    static AuthSendCodeRequest withPhone(QString phone) { return {std::nullopt, std::move(phone)}; }

    static constexpr auto jsonFields()
    {
        using S = AuthSendCodeRequest;
        return std::tuple{json::field("email", &S::email), json::field("phone", &S::phone)};
    }
};

struct AuthSendCodeResponse {
    bool ok = false;
    qint64 expires_in_seconds = 0;
    std::optional<QString> dev_code;

    static constexpr auto jsonFields()
    {
        using S = AuthSendCodeResponse;
        return std::tuple{json::field("ok", &S::ok), json::field("expires_in_seconds", &S::expires_in_seconds),
                          json::field("dev_code", &S::dev_code)};
    }
};

struct AuthVerifyRequest {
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

    static constexpr auto jsonFields()
    {
        using S = AuthVerifyRequest;
        return std::tuple{json::field("email", &S::email), json::field("phone", &S::phone),
                          json::field("code", &S::code)};
    }
};

struct AuthVerifyResponse {
    QString token;
    QUuid user_id;

    static constexpr auto jsonFields()
    {
        using S = AuthVerifyResponse;
        return std::tuple{json::field("token", &S::token), json::field("user_id", &S::user_id)};
    }
};

struct DeleteAccountResponse {
    bool ok = false;
    bool deleted = false;

    static constexpr auto jsonFields()
    {
        using S = DeleteAccountResponse;
        return std::tuple{json::field("ok", &S::ok), json::field("deleted", &S::deleted)};
    }
};

struct DeviceRegisterRequest {
    std::optional<QString> previous_binding;
    QString apns_token;
    QString platform;
    QString environment;

    static constexpr auto jsonFields()
    {
        using S = DeviceRegisterRequest;
        return std::tuple{json::field("previous_binding", &S::previous_binding),
                          json::field("apns_token", &S::apns_token), json::field("platform", &S::platform),
                          json::field("environment", &S::environment)};
    }
};

struct DeviceRegisterResponse {
    QUuid id;
    QString binding_key;

    static constexpr auto jsonFields()
    {
        using S = DeviceRegisterResponse;
        return std::tuple{json::field("id", &S::id), json::field("binding_key", &S::binding_key)};
    }
};

// No key is required: missing or null keys keep the values below.
struct ProfileResponse {
    bool access_allowed = false;
    std::optional<QString> email;
    std::optional<QString> suggested_email;
    std::optional<QString> phone;
    bool quibb_notifications_enabled = true;
    bool quibb_notification_previews_enabled = true;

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
    std::optional<bool> quibb_notifications_enabled;
    std::optional<bool> quibb_notification_previews_enabled;

    static constexpr auto jsonFields()
    {
        using S = ProfilePatchRequest;
        return std::tuple{json::field("email", &S::email),
                          json::field("email_code", &S::email_code),
                          json::field("phone", &S::phone),
                          json::field("phone_code", &S::phone_code),
                          json::field("quibb_notifications_enabled", &S::quibb_notifications_enabled),
                          json::field("quibb_notification_previews_enabled", &S::quibb_notification_previews_enabled)};
    }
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
