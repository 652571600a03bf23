#pragma once

#include "TessaryCore/net/APIError.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace tessary {

struct CustomerInvitation {
    QString id;
    QString phone;
    std::optional<QString> name;
    QString created_at; // passed through as received, not parsed

    static constexpr auto jsonFields()
    {
        using S = CustomerInvitation;
        return std::tuple{json::field("id", &S::id), json::field("phone", &S::phone), json::field("name", &S::name),
                          json::field("created_at", &S::created_at)};
    }
};

struct InviteSummary {
    qint64 available = 0;
    QString testflight_url;
    std::vector<CustomerInvitation> items;

    static constexpr auto jsonFields()
    {
        using S = InviteSummary;
        return std::tuple{json::field("available", &S::available), json::field("testflight_url", &S::testflight_url),
                          json::field("items", &S::items)};
    }
};

struct InviteResult {
    QString status;
    QString notification;
    QString phone;
    QString testflight_url;

    static constexpr auto jsonFields()
    {
        using S = InviteResult;
        return std::tuple{json::field("status", &S::status), json::field("notification", &S::notification),
                          json::field("phone", &S::phone), json::field("testflight_url", &S::testflight_url)};
    }
};

struct InviteRequest {
    QString phone;
    std::optional<QString> name;

    // An empty name is left out; anything else, blanks included, is sent as given.
    InviteRequest(QString phone, const QString& name)
        : phone(std::move(phone)), name(name.isEmpty() ? std::nullopt : std::optional<QString>(name))
    {
    }

    static constexpr auto jsonFields()
    {
        using S = InviteRequest;
        return std::tuple{json::field("phone", &S::phone), json::field("name", &S::name)};
    }
};

struct InviteFailure {
    // The short text shown when inviting someone failed.
    static QString message(const std::exception& error);
};

} // namespace tessary
