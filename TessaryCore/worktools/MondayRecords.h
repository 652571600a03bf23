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

    static constexpr auto jsonFields()
    {
        using S = NativeMondayBoard;
        return std::tuple{json::field("id", &S::id), json::field("name", &S::name),
                          json::field("description", &S::description), json::field("url", &S::url)};
    }
};

struct NativeMondayItem {
    // One column value of an item.
    struct Field {
        QString id;
        QString label;
        QString type; // "status", "people", "date" and others
        QString text;

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("id", &Field::id), json::field("label", &Field::label),
                              json::field("type", &Field::type), json::field("text", &Field::text)};
        }
    };

    QString id;
    QString name;
    std::optional<QString> url{};
    std::optional<QString> updated_at{};
    std::vector<Field> fields;

    // A "date" column's yyyy-MM-dd text in the locale's abbreviated date; any other value as sent.
    static QString display(const Field& field);
    QuibbHandoff handoff(const QString& boardID) const;

    static constexpr auto jsonFields()
    {
        using S = NativeMondayItem;
        return std::tuple{json::field("id", &S::id), json::field("name", &S::name), json::field("url", &S::url),
                          json::field("updated_at", &S::updated_at), json::field("fields", &S::fields)};
    }
};

struct NativeMondayBoards {
    std::vector<NativeMondayBoard> boards;
    QString scope;
    std::optional<QString> cursor{};

    static constexpr auto jsonFields()
    {
        using S = NativeMondayBoards;
        return std::tuple{json::field("boards", &S::boards), json::field("scope", &S::scope),
                          json::field("cursor", &S::cursor)};
    }
};

struct NativeMondayPage {
    NativeMondayBoard board;
    std::vector<NativeMondayItem> items;
    std::optional<std::vector<QString>> statuses{};
    std::optional<QString> cursor{};

    static constexpr auto jsonFields()
    {
        using S = NativeMondayPage;
        return std::tuple{json::field("board", &S::board), json::field("items", &S::items),
                          json::field("statuses", &S::statuses), json::field("cursor", &S::cursor)};
    }
};

} // namespace tessary
