/*
 * Turns an error into one log line by passing it between overloads until one can write the text.
 * An exception is treated as an APIError or converted to an ErrorValue, an ErrorValue holding an
 * APIError goes back to that overload, and a decoding or network APIError is described by its
 * underlying error, which must be present.
 */
#include "TessaryCore/net/CoreErrorDiagnostics.h"

namespace tessary::CoreErrorDiagnostics {

QString summary(const APIError& error)
{
    switch (error.kind()) {
    case APIError::Kind::decodingError:
    case APIError::Kind::networkError: return summary(*error.underlying());
    case APIError::Kind::httpError: return QStringLiteral("http_status=") + QString::number(error.statusCode());
    case APIError::Kind::invalidURL: return QStringLiteral("invalid_url");
    case APIError::Kind::unauthorized: return QStringLiteral("unauthorized");
    }
    return {};
}

QString summary(const ErrorValue& error)
{
    // A held APIError wins over the domain and code, so a wrapped 404 still reads http_status=404.
    if (error.apiError)
        return summary(*error.apiError);
    QString out = QStringLiteral("domain=") + error.domain + QStringLiteral(" code=") + QString::number(error.code);
    // One level only: the cause's own cause is not read.
    if (const ErrorValue* cause = error.underlying.get())
        out += QStringLiteral(" underlying_domain=") + cause->domain + QStringLiteral(" underlying_code=")
               + QString::number(cause->code);
    return out;
}

QString summary(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const APIError*>(&error))
        return summary(*api);
    return summary(ErrorValue::fromException(error));
}

} // namespace tessary::CoreErrorDiagnostics
