#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tessary {

// A link that parses strictly as https with a host and carries no user name or password; else none.
std::optional<QUrl> parsedHTTPS(const QString& text);

} // namespace tessary
