#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

struct NativeMondayBoard {
    QString id;
    QString name;
    std::optional<QString> description{};
    std::optional<QString> url{};

    TESSARY_JSON_FIELDS(NativeMondayBoard, id, name, description, url)
};

struct NativeMondayItem {
    // One column value of an item.
    struct Field {
        QString id;
        QString label;
        QString type; // "status", "people", "date" and others
        QString text;

        TESSARY_JSON_FIELDS(Field, id, label, type, text)
    };

    QString id;
    QString name;
    std::optional<QString> url{};
    std::optional<QString> updated_at{};
    std::vector<Field> fields;

    // A "date" column's yyyy-MM-dd text in the locale's abbreviated date; any other value as sent.
    static QString display(const Field& field);
    QuibbHandoff handoff(const QString& boardID) const;

    TESSARY_JSON_FIELDS(NativeMondayItem, id, name, url, updated_at, fields)
};

struct NativeMondayBoards {
    std::vector<NativeMondayBoard> boards;
    QString scope;
    std::optional<QString> cursor{};

    TESSARY_JSON_FIELDS(NativeMondayBoards, boards, scope, cursor)
};

struct NativeMondayPage {
    NativeMondayBoard board;
    std::vector<NativeMondayItem> items;
    std::optional<std::vector<QString>> statuses{};
    std::optional<QString> cursor{};

    TESSARY_JSON_FIELDS(NativeMondayPage, board, items, statuses, cursor)
};

} // namespace tessary
