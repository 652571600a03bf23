/*
 * Turns decoder, transport and other exceptions into ErrorValue, and builds the APIError that
 * failed backend calls throw. An APIError can hold an ErrorValue as its cause, and an ErrorValue
 * made from an APIError holds a copy of it, so chains nest through shared pointers to constant
 * objects. The description is computed once, at construction, and kept as UTF-8 bytes so that
 * what() can return a pointer without allocating.
 */
#include "TessaryCore/net/APIError.h"

#include "TessaryCore/json/JsonCodec.h"
#include "TessaryCore/net/CodedError.h"

#include <algorithm>

namespace tessary {

ErrorValue ErrorValue::fromDecodeError(const json::DecodeError& error)
{
    return ErrorValue{QString::fromLatin1(decodingDomain), 1, error.describe(), nullptr, nullptr};
}

ErrorValue ErrorValue::fromNetworkError(QNetworkReply::NetworkError error, const QString& errorString)
{
    return ErrorValue{QString::fromLatin1(networkDomain), static_cast<qint64>(error), errorString, nullptr, nullptr};
}

ErrorValue ErrorValue::fromNetworkReply(const QNetworkReply& reply)
{
    return fromNetworkError(reply.error(), reply.errorString());
}

// The code follows the order of Kind, so unauthorized gives 4; reordering the cases changes the
// reported codes. The cause is copied one level deep, and its own causes stay shared.
ErrorValue ErrorValue::fromAPIError(const APIError& error)
{
    // Bridged like an enumeration error: the case's position is its code.
    return ErrorValue{QString::fromLatin1(apiErrorDomain), static_cast<qint64>(error.kind()), error.errorDescription(),
                      error.underlying() ? std::make_shared<const ErrorValue>(*error.underlying()) : nullptr,
                      std::make_shared<const APIError>(error)};
}

ErrorValue ErrorValue::fromException(const std::exception& error)
{
    // The casts need a reference to the object that was thrown; a copy sliced to std::exception
    // would match none of them and end up generic with code 0.
    if (const auto* api = dynamic_cast<const APIError*>(&error))
        return fromAPIError(*api);
    if (const auto* decode = dynamic_cast<const json::DecodeError*>(&error))
        return fromDecodeError(*decode);
    if (const auto* coded = dynamic_cast<const CodedError*>(&error))
        return coded->value();
    return ErrorValue{QString::fromLatin1(genericDomain), 0, QString::fromUtf8(error.what()), nullptr, nullptr};
}

ErrorValue ErrorValue::withUnderlying(ErrorValue cause) const
{
    // The copy keeps domain, code, text and apiError; a cause it already had is replaced, not
    // chained.
    ErrorValue out = *this;
    out.underlying = std::make_shared<const ErrorValue>(std::move(cause));
    return out;
}

// Members are initialised in declaration order, so what_ must stay last: errorDescription() reads
// the four before it. The decoding and network kinds need a non-null cause here, since it is
// dereferenced at once.
APIError::APIError(Kind kind, qint64 statusCode, QString body, std::shared_ptr<const ErrorValue> underlying)
    : kind_(kind), statusCode_(statusCode), body_(std::move(body)), underlying_(std::move(underlying)),
      what_(errorDescription().toUtf8())
{
}

APIError APIError::httpError(qint64 statusCode, QString body)
{
    return APIError(Kind::httpError, statusCode, std::move(body), nullptr);
}

APIError APIError::decodingError(ErrorValue underlying)
{
    return APIError(Kind::decodingError, 0, {}, std::make_shared<const ErrorValue>(std::move(underlying)));
}

APIError APIError::networkError(ErrorValue underlying)
{
    return APIError(Kind::networkError, 0, {}, std::make_shared<const ErrorValue>(std::move(underlying)));
}

APIError APIError::invalidURL()
{
    return APIError(Kind::invalidURL, 0, {}, nullptr);
}

APIError APIError::unauthorized()
{
    return APIError(Kind::unauthorized, 0, {}, nullptr);
}

bool APIError::unauthorizedOr(std::initializer_list<qint64> statuses) const
{
    if (kind_ == Kind::unauthorized)
        return true;
    // An httpError with status 401 is not Kind::unauthorized, so callers must list 401 to match
    // it. The kind test keeps the 0 stored for other kinds from matching.
    return kind_ == Kind::httpError && std::find(statuses.begin(), statuses.end(), statusCode_) != statuses.end();
}

QString APIError::errorDescription() const
{
    switch (kind_) {
    case Kind::httpError:
        // Screens read the body back from after the first colon: keep this shape.
        return QStringLiteral("HTTP ") + QString::number(statusCode_) + QStringLiteral(": ") + body_;
    case Kind::decodingError: return QStringLiteral("Decoding error: ") + underlying_->localizedDescription;
    case Kind::networkError: return underlying_->localizedDescription;
    case Kind::invalidURL: return QStringLiteral("Invalid URL");
    case Kind::unauthorized: return QStringLiteral("Session expired. Please sign in again.");
    }
    // Reached only if kind_ holds a value outside the enumeration.
    return {};
}

bool APIError::operator==(const APIError& other) const
{
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case Kind::httpError: return statusCode_ == other.statusCode_ && body_ == other.body_;
    case Kind::decodingError:
    case Kind::networkError:
        // Only what the user would read is compared, not the causes' identity.
        return underlying_->localizedDescription == other.underlying_->localizedDescription;
    case Kind::invalidURL:
    case Kind::unauthorized: return true;
    }
    return false;
}

std::optional<APIError> caughtAPIError(const std::exception_ptr& error)
{
    // std::rethrow_exception must not be given a null pointer.
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        // Returned by copy, so the result can outlive the exception.
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tessary
