#pragma once

#include "TessaryCore/net/APIError.h"

#include <QString>

#include <exception>

namespace tessary::CoreErrorDiagnostics {

// One line of key=value pairs for logs: "http_status=404", "invalid_url",
// "unauthorized", "domain=D code=N[ underlying_domain=U underlying_code=M]".
// Response bodies and descriptions never appear in it.
QString summary(const APIError& error);
QString summary(const ErrorValue& error);
QString summary(const std::exception& error);

} // namespace tessary::CoreErrorDiagnostics
