/*
 * Builds the event for a failed step with exactly one metric, an HTTP status or an error code. A
 * plain exception is converted to an ErrorValue first, so both overloads share one path.
 */
#include "TessaryCore/voice/VoiceDiagnosticEvent.h"

namespace tessary {

VoiceDiagnosticEvent VoiceDiagnosticEvent::failure(Name name, const ErrorValue& error)
{
    std::map<QString, double> metrics;
    // Unwrapping recurses, so an HTTP error inside a network error is reported by its status. With
    // nothing underlying, the outer error's code is used.
    const APIError* api = error.apiError.get();
    if (api && (api->kind() == APIError::Kind::decodingError || api->kind() == APIError::Kind::networkError)
        && api->underlying()) {
        // The wrapped error says what went wrong.
        return failure(name, *api->underlying());
    }
    if (api && api->kind() == APIError::Kind::httpError)
        metrics.emplace(QStringLiteral("http_status"), static_cast<double>(api->statusCode()));
    else if (api && api->kind() == APIError::Kind::unauthorized)
        metrics.emplace(QStringLiteral("http_status"), 401.0);
    else
        metrics.emplace(QStringLiteral("error_code"), static_cast<double>(error.code));
    return VoiceDiagnosticEvent{name, 0, 0, Stage::permission, std::move(metrics), {}, {}, {}, {}, {}};
}

VoiceDiagnosticEvent VoiceDiagnosticEvent::failure(Name name, const std::exception& error)
{
    return failure(name, ErrorValue::fromException(error));
}

} // namespace tessary
