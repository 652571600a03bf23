#pragma once

#include "TessaryCore/net/APIError.h"

#include <QByteArray>
#include <QString>

#include <exception>

namespace tessary {

// A failure known by its domain and code, as the platform layers report them (URL-loading
// failures, a media library's errors). Diagnostics report its code.
class CodedError : public std::exception {
public:
    CodedError(QString domain, qint64 code, QString description);

    const QString& domain() const { return value_.domain; }
    qint64 code() const { return value_.code; }
    const ErrorValue& value() const { return value_; }
    const char* what() const noexcept override { return what_.constData(); }

private:
    ErrorValue value_;
    QByteArray what_;
};

// The URL-loading failures with their customary codes.
namespace URLError {
inline constexpr const char* domain = "TessaryCore.URLError";
enum Code : qint64 {
    cancelled = -999,
    timedOut = -1001,
    unsupportedURL = -1002,
    cannotConnectToHost = -1004,
    resourceUnavailable = -1008,
    badServerResponse = -1011,
};
CodedError make(Code code);
// True for a CodedError of this domain with this code.
bool is(const std::exception& error, Code code);
} // namespace URLError

} // namespace tessary
