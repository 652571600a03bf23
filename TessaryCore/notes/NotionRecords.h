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

    static constexpr auto jsonFields()
    {
        using S = NativeNotionIcon;
        return std::tuple{json::field("type", &S::type), json::field("emoji", &S::emoji), json::field("url", &S::url)};
    }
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

    static constexpr auto jsonFields()
    {
        using S = NativeNotionPage;
        return std::tuple{json::field("id", &S::id),
                          json::field("title", &S::title),
                          json::field("url", &S::url),
                          json::field("edited_at", &S::edited_at),
                          json::field("path", &S::path),
                          json::field("icon", &S::icon),
                          json::field("display_icon", &S::display_icon),
                          json::field("kind", &S::kind)};
    }
};

struct NativeNotionBlock {
    QString id;
    QString type; // "heading", "bullet", "todo", "quote", "paragraph" or one the reader cannot draw
    QString text;
    std::optional<bool> checked{};

    static constexpr auto jsonFields()
    {
        using S = NativeNotionBlock;
        return std::tuple{json::field("id", &S::id), json::field("type", &S::type), json::field("text", &S::text),
                          json::field("checked", &S::checked)};
    }
};

struct NativeNotionCollection {
    QString status; // "ready", "error", or one of the lost-access words
    std::vector<NativeNotionPage> pages;
    std::optional<QString> notice{};
    std::optional<bool> sample{};
    std::optional<QString> next_cursor{};

    // "disconnected", "reconnect_required" or "permission", exactly.
    bool lostAccess() const;

    static constexpr auto jsonFields()
    {
        using S = NativeNotionCollection;
        return std::tuple{json::field("status", &S::status), json::field("pages", &S::pages),
                          json::field("notice", &S::notice), json::field("sample", &S::sample),
                          json::field("next_cursor", &S::next_cursor)};
    }
};

struct NativeNotionHome {
    QString status;
    std::map<QString, NativeNotionCollection> sections; // "favorites", "recent", "private", "shared"
    std::optional<bool> sample{};

    static constexpr auto jsonFields()
    {
        using S = NativeNotionHome;
        return std::tuple{json::field("status", &S::status), json::field("sections", &S::sections),
                          json::field("sample", &S::sample)};
    }
};

struct NativeNotionContent {
    NativeNotionPage page;
    std::vector<NativeNotionBlock> blocks;
    std::optional<QString> notice{};

    static constexpr auto jsonFields()
    {
        using S = NativeNotionContent;
        return std::tuple{json::field("page", &S::page), json::field("blocks", &S::blocks),
                          json::field("notice", &S::notice)};
    }
};

} // namespace tessary
