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

    const QString& domain() const { return m_value.domain; }
    qint64 code() const { return m_value.code; }
    const ErrorValue& value() const { return m_value; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ErrorValue m_value;
    QByteArray m_what;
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
