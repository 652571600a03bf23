#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>

namespace tessary {

namespace json {
class DecodeError;
}

class APIError;

// An error as the rest of the system sees it: a description for people, a
// domain and code for machines, and optionally the error that caused it.
// An APIError carried as a cause keeps its own identity (apiError), so rules
// that look at its case still can.
struct ErrorValue {
    QString domain;
    qint64 code = 0;
    QString localizedDescription;
    std::shared_ptr<const ErrorValue> underlying;
    std::shared_ptr<const APIError> apiError;

    // Domains of the errors our own decoder and transport report.
    static constexpr const char* decodingDomain = "TessaryCore.JSONDecoding";
    static constexpr const char* networkDomain = "QtNetwork.QNetworkReply";
    static constexpr const char* apiErrorDomain = "TessaryCore.APIError";
    static constexpr const char* genericDomain = "TessaryCore.Error";

    // The decoder's failure; the description carries the failing key path.
    static ErrorValue fromDecodeError(const json::DecodeError& error);
    // A transport failure as the network layer reports it.
    static ErrorValue fromNetworkError(QNetworkReply::NetworkError error, const QString& errorString);
    static ErrorValue fromNetworkReply(const QNetworkReply& reply);
    static ErrorValue fromAPIError(const APIError& error);
    // Any caught exception: APIError and decoder errors keep their meaning,
    // anything else becomes a generic error with what() as its description.
    static ErrorValue fromException(const std::exception& error);

    ErrorValue withUnderlying(ErrorValue cause) const;
};

// The one error type of failed exchanges with the backend.
class APIError : public std::exception {
public:
    enum class Kind { httpError, decodingError, networkError, invalidURL, unauthorized };

    static APIError httpError(qint64 statusCode, QString body);
    static APIError decodingError(ErrorValue underlying);
    static APIError networkError(ErrorValue underlying);
    static APIError invalidURL();
    static APIError unauthorized();

    Kind kind() const { return kind_; }
    // Status and body of an httpError; 0 and empty for the other cases.
    qint64 statusCode() const { return statusCode_; }
    const QString& body() const { return body_; }
    // Unauthorized, or an httpError of one of `statuses`: the session, or what was asked for, is gone.
    bool unauthorizedOr(std::initializer_list<qint64> statuses) const;
    // The wrapped error of a decodingError or networkError, else null.
    const ErrorValue* underlying() const { return underlying_.get(); }

    // "HTTP 404: <body>", "Decoding error: …", the transport's own text,
    // "Invalid URL", "Session expired. Please sign in again."
    QString errorDescription() const;
    const char* what() const noexcept override { return what_.constData(); }

    bool operator==(const APIError& other) const;

private:
    APIError(Kind kind, qint64 statusCode, QString body, std::shared_ptr<const ErrorValue> underlying);

    Kind kind_;
    qint64 statusCode_ = 0;
    QString body_;
    std::shared_ptr<const ErrorValue> underlying_;
    QByteArray what_;
};

// The APIError a caught exception is, if it is one (none for another error or no error).
std::optional<APIError> caughtAPIError(const std::exception_ptr& error);

} // namespace tessary
