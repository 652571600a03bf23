#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUrl>

#include <map>
#include <optional>
#include <vector>

namespace tessary {

// The four collections of the Notion home, by their wire keys.
enum class NativeNotionSection { favorites, recent, private_, shared };

struct NativeNotionSections {
    static constexpr NativeNotionSection all[] = {NativeNotionSection::favorites, NativeNotionSection::recent,
                                                  NativeNotionSection::private_, NativeNotionSection::shared};
    // "favorites", "recent", "private", "shared".
    static QString rawValue(NativeNotionSection section);
    // Exact match of a raw value; any other text gives none.
    static std::optional<NativeNotionSection> from(QStringView text);
    // "Favorites", "Recently viewed", "Private", "Shared".
    static QString title(NativeNotionSection section);
};

struct NativeNotionIcon {
    QString type; // "emoji" or "image"
    std::optional<QString> emoji{};
    std::optional<QString> url{};

    // The icon image's address, only when it is an "image" icon on https (written so), with a host,
    // no user info and no port other than 443.
    std::optional<QUrl> imageURL() const;

    TESSARY_JSON_FIELDS(NativeNotionIcon, type, emoji, url)
};

struct NativeNotionPage {
    QString id;
    QString title;
    QString url;
    std::optional<QString> edited_at{};
    std::optional<QString> path{};
    std::optional<QString> icon{};
    std::optional<NativeNotionIcon> display_icon{};
    std::optional<QString> kind{}; // "database" or an ordinary page

    TESSARY_JSON_FIELDS(NativeNotionPage, id, title, url, edited_at, path, icon, display_icon, kind)
};

struct NativeNotionBlock {
    QString id;
    QString type; // "heading", "bullet", "todo", "quote", "paragraph" or one the reader cannot draw
    QString text;
    std::optional<bool> checked{};

    TESSARY_JSON_FIELDS(NativeNotionBlock, id, type, text, checked)
};

struct NativeNotionCollection {
    QString status; // "ready", "error", or one of the lost-access words
    std::vector<NativeNotionPage> pages;
    std::optional<QString> notice{};
    std::optional<bool> sample{};
    std::optional<QString> next_cursor{};

    // "disconnected", "reconnect_required" or "permission", exactly.
    bool lostAccess() const;

    TESSARY_JSON_FIELDS(NativeNotionCollection, status, pages, notice, sample, next_cursor)
};

struct NativeNotionHome {
    QString status;
    std::map<QString, NativeNotionCollection> sections; // "favorites", "recent", "private", "shared"
    std::optional<bool> sample{};

    TESSARY_JSON_FIELDS(NativeNotionHome, status, sections, sample)
};

struct NativeNotionContent {
    NativeNotionPage page;
    std::vector<NativeNotionBlock> blocks;
    std::optional<QString> notice{};

    TESSARY_JSON_FIELDS(NativeNotionContent, page, blocks, notice)
};

} // namespace tessary
