#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace tessary {

// The status rules every place that shows an assistant phone call applies. Statuses are the
// backend's words, compared exactly.
namespace PhoneCallStatus {

// A finished call (one with a completion time) is never active, whatever its status says.
bool active(QStringView status, const std::optional<QString>& completedAt);
// The status words that mean the call is still under way ("calling" … "in-progress").
bool isActiveStatus(QStringView status);
// The word shown for a status or an outcome; "Ended" for anything unknown.
QString label(QStringView status);
// An internet date-time with or without fractional seconds; anything else is absent.
std::optional<QDateTime> date(const std::optional<QString>& text);
// Minutes and seconds ("62:05"), clamped to 0 … 86400 seconds.
QString time(double seconds);

// The word a call's result is labelled with: the disposition once there is one (the backend's
// "unknown" reads as "outcome_unknown"), else the status.
QString outcome(const QString& status, const std::optional<QString>& disposition);
// The other party of a call: its label, the caller of an inbound call, else the dialled number.
std::optional<QString> party(const std::optional<QString>& recipientLabel, const std::optional<QString>& direction,
                             const std::optional<QString>& fromNumber, const std::optional<QString>& toNumber);

} // namespace PhoneCallStatus

} // namespace tessary
