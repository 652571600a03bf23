#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace tessary {

struct NativeGoogleSheetTab {
    struct Grid {
        qint64 rowCount = 0;
        qint64 columnCount = 0;
        TESSARY_JSON_FIELDS(Grid, rowCount, columnCount)
    };

    qint64 sheetId = 0;
    QString title;
    std::optional<Grid> gridProperties{};
    // Only "GRID" is read as a grid.
    std::optional<QString> sheetType{};

    qint64 id() const { return sheetId; }
    // The first range to ask for: at most 8 columns and 50 rows, no tab name ("A1:H50").
    QString defaultRange() const;

    TESSARY_JSON_FIELDS(NativeGoogleSheetTab, sheetId, title, gridProperties, sheetType)
};

struct NativeGoogleWorkbook {
    static constexpr qint64 maxAnswerBytes = 8 * 1024 * 1024;

    struct Properties {
        QString title;
        TESSARY_JSON_FIELDS(Properties, title)
    };
    struct Sheet {
        NativeGoogleSheetTab properties;
        TESSARY_JSON_FIELDS(Sheet, properties)
    };

    QString spreadsheetId;
    Properties properties;
    std::vector<Sheet> sheets;

    // The tabs that read as a grid, in workbook order.
    std::vector<NativeGoogleSheetTab> readableTabs() const;

    TESSARY_JSON_FIELDS(NativeGoogleWorkbook, spreadsheetId, properties, sheets)
};

struct NativeGoogleSheetValues {
    static constexpr qint64 maxAnswerBytes = 8 * 1024 * 1024;

    // A bare JSON value: null, text, a Bool or a number.
    struct Cell {
        struct Empty {
            bool operator==(const Empty&) const = default;
        };
        std::variant<QString, double, bool, Empty> value = Empty{};

        static Cell string(QString text) { return {std::move(text)}; }
        static Cell number(double number) { return {number}; }
        static Cell boolean(bool flag) { return {flag}; }
        static Cell empty() { return {}; }

        // The text as is, a number in its shortest round-trip form ("42.0", "1e-05"), "TRUE" or
        // "FALSE", or nothing.
        QString text() const;

        bool operator==(const Cell&) const = default;
    };

    QString range;
    // "COLUMNS" when the outer list holds columns.
    std::optional<QString> majorDimension{};
    std::optional<std::vector<std::vector<Cell>>> values{};

    // The cells as rows, whichever way they came; short columns padded with empty cells.
    std::vector<std::vector<Cell>> rows() const;

    TESSARY_JSON_FIELDS(NativeGoogleSheetValues, range, majorDimension, values)
};

// The shortest decimal text that reads back as the same double; whole numbers keep ".0", and
// magnitudes below 1e-4 or from 1e16 on are written with an exponent.
QString shortestNumberText(double value);

namespace json {

template <>
struct Codec<NativeGoogleSheetValues::Cell> {
    static NativeGoogleSheetValues::Cell decode(const QJsonValue& v, const Path& p);
};

} // namespace json

} // namespace tessary
