#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tessary {

// The kind of identifier added or changed from the profile.
enum class IdentifierType { email, phone };

// `text` without white space and line breaks at either end (the tab counts as white space here).
QString trimmedIdentifierText(QStringView text);

// The one test of a typed phone number and the one international form it is sent in: "+" and 7 to 15
// digits. Ten digits, or eleven starting with 1, are taken as a North American number.
std::optional<QString> normalizedPhoneNumber(QStringView typed);

// An e-mail address as the identifier sheet accepts it: the trimmed text holds "@" and ".".
bool looksLikeEmailAddress(QStringView typed);

} // namespace tessary
