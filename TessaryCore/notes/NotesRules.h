#pragma once

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>

namespace tessary {

// The text shown when a notes or tasks provider's item fails to load; `item` is what failed, in lower case.
QString readerFailureMessage(const std::exception& error, const QString& item);
QString readerFailureMessage(const std::exception_ptr& error, const QString& item);
// An item's date as the locale's abbreviated date ("Jan 5, 2025"), or `fallback` when absent or unreadable.
QString readerDateLabel(const std::optional<QString>& date, const QString& fallback);

// A notes link the Notion screens may open: https (exactly, as written), a host on one of the
// provider's own web domains or below one, and no user name or password.
std::optional<QUrl> safeNotionURL(const QString& text);

} // namespace tessary
