#pragma once

#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/net/AppEnvironment.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace tessary {

// A connector set-up link of the web application: https://<web host>/setup/<id>.
struct NativeSetupLink {
    QString id;
    AppEnvironment environment = AppEnvironment::production;

    bool operator==(const NativeSetupLink& other) const
    {
        return id == other.id && environment.value() == other.environment.value();
    }

    // The link exactly as written: scheme "https" in lower case, the production or staging web
    // host, no user info, port, query or fragment other than port 443, and the path "/setup/<id>"
    // with an accepted connector id written without escapes.
    static std::optional<NativeSetupLink> parseText(QStringView text);
    // The same rules on a parsed link, whose scheme and host the parser has already lower-cased and
    // whose escapes of plain letters it has decoded: prefer the text where it is at hand.
    static std::optional<NativeSetupLink> parse(const QUrl& url);

    // The service the link connects; none for the assistant's own features.
    std::optional<ConnectionService> service() const;
};

} // namespace tessary
