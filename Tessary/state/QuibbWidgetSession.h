#pragma once

#include "Tessary/platform/Keychain.h"
#include "TessaryCore/base/AppBundle.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <stdexcept>

namespace tessary {

// The copy of the session that the widget and the share extension read: one JSON record in a
// keychain item shared with them.
struct QuibbWidgetSession {
    QString token;
    QUrl baseURL;
    QUuid revision;

    bool operator==(const QuibbWidgetSession&) const = default;

    static constexpr const char* service = "com.tessaryhq.quibb.widget";
    static constexpr const char* account = "active-session";
    static constexpr const char* keychainGroupKey = "QuibbWidgetKeychainGroup";

    // Keychain status codes with a fixed meaning here.
    static constexpr qint32 statusNotFound = -25300;
    static constexpr qint32 statusMissingEntitlement = -34018;
    static constexpr qint32 statusUnavailable = -25291;

    struct KeychainError : std::runtime_error {
        explicit KeychainError(qint32 status);
        qint32 status;
    };

    struct Query {
        QString service;
        QString account;
        QString accessGroup;
    };

    // The item's identity, or none when the bundle names no usable access group.
    static std::optional<Query> baseQuery(const AppBundle& bundle = AppBundle::main());
    // The stored record or none; throws KeychainError, or json::DecodeError for bad data.
    static QCoro::Task<std::optional<QuibbWidgetSession>> load(Keychain& keychain = Keychain::system(),
                                                               AppBundle bundle = AppBundle::main());
    // Stores the record in one step, or removes the item for none. Throws KeychainError.
    static QCoro::Task<> save(std::optional<QuibbWidgetSession> session, Keychain& keychain = Keychain::system(),
                              AppBundle bundle = AppBundle::main());

    QByteArray toJson() const;
    static QuibbWidgetSession fromJson(const QByteArray& json);
};

} // namespace tessary
