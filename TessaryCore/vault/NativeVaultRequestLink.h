#pragma once

#include "TessaryCore/net/AppEnvironment.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace tessary {

// A one-time vault request link from the web application:
// https://<web host>/vault/fill/<request id>#<token>.
struct NativeVaultRequestLink {
    QUuid requestID;
    QString token;
    AppEnvironment environment = AppEnvironment::production;

    bool operator==(const NativeVaultRequestLink& other) const
    {
        return requestID == other.requestID && token == other.token && environment.value() == other.environment.value();
    }

    // The fill page of the production or staging web host (AppWebHost), nothing else: https, no
    // user part, port 443 or none, no query, "/vault/fill/" and a UUID written without escapes, and
    // a fragment of 32 to 128 of A–Z, a–z, 0–9, "-" and "_" as the token.
    // A parsed URL has already decoded escapes of plain characters, so only the text form can
    // refuse an identifier or token written with escapes.
    static std::optional<NativeVaultRequestLink> parse(const QUrl& url);
    // The same rules on the link as written; any "%" escape is refused.
    static std::optional<NativeVaultRequestLink> parseText(QStringView text);
    // The request's page without its token: https://<web host>/vault/fill/<request id>.
    QUrl safeURL() const;
};

} // namespace tessary
