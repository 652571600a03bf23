#pragma once

#include "TessaryCore/google/NativeGoogleFileModels.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <exception>
#include <optional>

namespace tessary {

// What the Google files screens accept from the user and the backend: ids, pasted links,
// web links and A1 ranges.
struct NativeGoogleFilesInput {
    // The bounds of an A1 range, 1-based.
    struct Bounds {
        qint64 column = 1;
        qint64 lastColumn = 1;
        qint64 row = 1;
        qint64 lastRow = 1;
        bool operator==(const Bounds&) const = default;
    };

    // Whether a failed request means the Google connection lost access: 401, or 403 unless the
    // owner only forbids download.
    static bool accessLost(const std::exception& error);
    static bool accessLost(const std::exception_ptr& error);

    // An internet date-time, with or without fractional seconds.
    static std::optional<QDateTime> date(QStringView text);

    // 1 to 256 of [A-Za-z0-9_-].
    static bool validID(QStringView text);
    // 1 to 256 of [A-Za-z0-9_:-], not starting with ":" or "-".
    static bool validPageID(QStringView text);

    // A pasted id, or the id in a Docs, Sheets or Slides link of that kind.
    static std::optional<QString> id(QStringView text, NativeGoogleFileKind kind);

    // The link only when it is http or https (any case), has a host and carries no user name
    // or password: a link "https://trusted.example@attacker.example/" goes to the attacker.
    static std::optional<QUrl> secureURL(const std::optional<QString>& text);

    // Spreadsheet column letters, 1-based (1 is A, 27 is AA); below 1 gives A.
    static QString column(qint64 number);
    // "B2:D9" as bounds, at most 26 columns and 200 rows; none otherwise.
    static std::optional<Bounds> range(QStringView text);
    // 'Tab name'!A1:B2 with quotes in the name doubled.
    static QString quotedRange(QStringView tab, QStringView cells);
};

} // namespace tessary
