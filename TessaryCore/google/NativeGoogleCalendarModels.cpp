/*
 * Converts a task's status to and from its wire text through the enum's EnumStrings table.
 */
#include "TessaryCore/google/NativeGoogleCalendarModels.h"

namespace tessary {

std::optional<NativeGoogleTask::Status> NativeGoogleTask::statusFromWire(QStringView wire)
{
    return json::enumFromString<Status>(wire);
}

QString NativeGoogleTask::wireText(Status status)
{
    return QString::fromLatin1(json::enumToString(status));
}

} // namespace tessary
