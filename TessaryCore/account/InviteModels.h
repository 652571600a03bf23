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

    TESSARY_JSON_FIELDS(CustomerInvitation, id, phone, name, created_at)
};

struct InviteSummary {
    qint64 available = 0;
    QString testflight_url;
    std::vector<CustomerInvitation> items;

    TESSARY_JSON_FIELDS(InviteSummary, available, testflight_url, items)
};

struct InviteResult {
    QString status;
    QString notification;
    QString phone;
    QString testflight_url;

    TESSARY_JSON_FIELDS(InviteResult, status, notification, phone, testflight_url)
};

struct InviteRequest {
    QString phone;
    std::optional<QString> name;

    // An empty name is left out; anything else, blanks included, is sent as given.
    InviteRequest(QString phone, const QString& name)
        : phone(std::move(phone)), name(name.isEmpty() ? std::nullopt : std::optional<QString>(name))
    {
    }

    TESSARY_JSON_FIELDS(InviteRequest, phone, name)
};

struct InviteFailure {
    // The short text shown when inviting someone failed.
    static QString message(const std::exception& error);
};

} // namespace tessary
