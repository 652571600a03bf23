#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace tessary {

// What a paged list holds at most: a list this long asks for no further page, so a server that
// hands out fresh tokens for ever cannot pile pages up.
inline constexpr qsizetype maxPagedItems = 10000;

// The next page token of a page: only when the page added something new, the list is shorter than
// `maxPagedItems` and the token is neither empty nor one already used, so a server that repeats
// itself ends the paging instead of looping.
std::optional<QString> nextPageToken(const std::optional<QString>& offered, qsizetype before, qsizetype after,
                                     const QSet<QString>& consumed);

// The cursors of a paged list since its last first-page load: a next page starts only while no
// load runs and with a cursor never sent before; a first-page load forgets the cursors sent.
class CursorPaging {
public:
    const std::optional<QString>& next() const { return next_; }
    const QSet<QString>& consumed() const { return consumed_; }

    // The cursor of the load about to start (none for a first page), or nothing when a next page
    // may not start now.
    std::optional<std::optional<QString>> start(bool more, bool loading);
    // A page was applied: `sent` is used up, and `offered` is the next cursor if the page grew the
    // list from `before` to `after` items.
    void applied(const std::optional<QString>& sent, const std::optional<QString>& offered, qsizetype before,
                 qsizetype after);

private:
    std::optional<QString> next_;
    QSet<QString> consumed_;
};

} // namespace tessary
