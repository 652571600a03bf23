/*
 * Carries a domain, code and text as an exception, and makes and recognises the URL-loading
 * failures built on it. make and is share one domain constant, so what one creates the other
 * finds.
 */
#include "TessaryCore/net/CodedError.h"

namespace tessary {

// value_ must be declared before what_, which is converted from its text.
CodedError::CodedError(QString domain, qint64 code, QString description)
    : value_{std::move(domain), code, std::move(description), nullptr, nullptr},
      what_(value_.localizedDescription.toUtf8())
{
}

namespace URLError {

CodedError make(Code code)
{
    QString text;
    switch (code) {
    case cancelled: text = QStringLiteral("cancelled"); break;
    case timedOut: text = QStringLiteral("The request timed out."); break;
    case unsupportedURL: text = QStringLiteral("unsupported URL"); break;
    case cannotConnectToHost: text = QStringLiteral("Could not connect to the server."); break;
    case resourceUnavailable: text = QStringLiteral("The requested resource is unavailable."); break;
    case badServerResponse: text = QStringLiteral("The server's answer could not be used."); break;
    }
    return CodedError(QString::fromLatin1(domain), code, text);
}

bool is(const std::exception& error, Code code)
{
    // The domain is checked too, because another domain may use the same number.
    const auto* coded = dynamic_cast<const CodedError*>(&error);
    return coded && coded->domain() == QLatin1String(domain) && coded->code() == code;
}

} // namespace URLError

} // namespace tessary
