/*
 * Turns a spreadsheet's tabs and cell values into displayable pieces: a first range to ask for,
 * the tabs that can be read, and rows of text. Cells come in through the JSON codec as one of four
 * kinds, rows() lays them out by row, and text() writes each one, passing numbers to
 * shortestNumberText(). No state is kept between calls.
 */
#include "TessaryCore/google/NativeGoogleWorkbook.h"

#include "TessaryCore/google/NativeGoogleFilesInput.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace tessary {

QString NativeGoogleSheetTab::defaultRange() const
{
    // The lower bound keeps the range valid for a grid that reports zero columns or rows; 3
    // columns by 200 rows gives "A1:C50".
    const qint64 columns = gridProperties ? std::clamp<qint64>(gridProperties->columnCount, 1, 8) : 8;
    const qint64 rowCount = gridProperties ? std::clamp<qint64>(gridProperties->rowCount, 1, 50) : 50;
    return QStringLiteral("A1:") + NativeGoogleFilesInput::column(columns) + QString::number(rowCount);
}

std::vector<NativeGoogleSheetTab> NativeGoogleWorkbook::readableTabs() const
{
    std::vector<NativeGoogleSheetTab> tabs;
    // A sheet without a type counts as a grid; only a different stated type drops it.
    for (const Sheet& sheet : sheets)
        if (!sheet.properties.sheetType || *sheet.properties.sheetType == QLatin1StringView("GRID"))
            tabs.push_back(sheet.properties);
    return tabs;
}

QString NativeGoogleSheetValues::Cell::text() const
{
    if (const auto* s = std::get_if<QString>(&value))
        return *s;
    if (const auto* n = std::get_if<double>(&value))
        return shortestNumberText(*n);
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return QString();
}

std::vector<std::vector<NativeGoogleSheetValues::Cell>> NativeGoogleSheetValues::rows() const
{
    if (!values)
        return {};
    // An absent dimension is also unequal to COLUMNS, so those values pass through as rows,
    // without padding.
    if (majorDimension != QLatin1StringView("COLUMNS"))
        return *values;
    std::size_t height = 0;
    for (const auto& column : *values)
        height = std::max(height, column.size());
    std::vector<std::vector<Cell>> out(height);
    for (auto& row : out) {
        row.reserve(values->size());
    }
    // Columns [a, b] and [c] become rows [a, c] and [b, empty].
    for (const auto& column : *values)
        for (std::size_t i = 0; i < height; ++i)
            out[i].push_back(i < column.size() ? column[i] : Cell::empty());
    return out;
}

QString shortestNumberText(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("nan") : value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    std::array<char, 64> buffer{};
    const double magnitude = std::fabs(value);
    // Zero must stay out of the exponent form, and the two limits keep fixed text well within the
    // buffer.
    const bool exponent = magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e16);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      exponent ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    // Fixed form writes a whole number without a point, so 42 arrives as "42" and leaves as
    // "42.0".
    if (!exponent && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

namespace json {

NativeGoogleSheetValues::Cell Codec<NativeGoogleSheetValues::Cell>::decode(const QJsonValue& v, const Path& p)
{
    using Cell = NativeGoogleSheetValues::Cell;
    if (v.isNull())
        return Cell::empty();
    if (v.isString())
        return Cell::string(v.toString());
    if (v.isBool())
        return Cell::boolean(v.toBool());
    return Cell::number(Codec<double>::decode(v, p));
}

} // namespace json

} // namespace tessary
