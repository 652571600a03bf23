/*
 * Turns one file into the pieces a listing row shows, without keeping any state. mark picks the
 * icon from the MIME type, while metadata joins the file's own typeLabel with the result of date.
 * Missing or unreadable fields lead to a generic icon, a placeholder name or a shorter line rather
 * than an error.
 */
#include "TessaryCore/google/NativeGoogleFileRowPresentation.h"

#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"

namespace tessary {

using FileRow = NativeGoogleFileRowPresentation;

FileRow::Mark FileRow::mark(const NativeGoogleFile& file)
{
    // An absent type becomes an empty string, which matches none of the tests and ends at the
    // generic document symbol.
    const QString mime = file.mimeType.value_or(QString());
    if (mime == u"application/vnd.google-apps.document")
        return {QStringLiteral("connection-docs"), true, Tint::none};
    if (mime == u"application/vnd.google-apps.spreadsheet")
        return {QStringLiteral("connection-sheets"), true, Tint::none};
    if (mime == u"application/vnd.google-apps.presentation")
        return {QStringLiteral("connection-slides"), true, Tint::none};
    if (mime == u"application/vnd.google-apps.folder")
        return {QStringLiteral("folder"), false, Tint::blue};
    if (mime == u"application/pdf")
        return {QStringLiteral("doc.richtext"), false, Tint::red};
    if (mime.startsWith(u"image/"))
        return {QStringLiteral("photo"), false, Tint::blue};
    return {QStringLiteral("doc.text.fill"), false, Tint::blue};
}

QString FileRow::name(const NativeGoogleFile& file)
{
    return file.name.isEmpty() ? QStringLiteral("Untitled file") : file.name;
}

std::optional<QString> FileRow::date(const NativeGoogleFile& file, const DeviceCalendar& device)
{
    if (!file.modifiedTime)
        return std::nullopt;
    const auto at = NativeGoogleFilesInput::date(*file.modifiedTime);
    if (!at)
        return std::nullopt;
    // The device's zone decides the day: 23:30 UTC falls on the next day in a zone two hours
    // ahead.
    return formatMediumDate(*at, device.zone, device.locale);
}

QString FileRow::metadata(const NativeGoogleFile& file, const DeviceCalendar& device)
{
    const auto day = date(file, device);
    return day ? file.typeLabel() + QStringLiteral(" · ") + *day : file.typeLabel();
}

} // namespace tessary
