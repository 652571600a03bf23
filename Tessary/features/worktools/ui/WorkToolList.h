#pragma once

#include "Tessary/ui/kit/PaintedListView.h"
#include "TessaryCore/base/ListRows.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// One row of a work-tool list. Texts are drawn as plain text, never interpreted.
struct WorkToolRow {
    enum class Kind { header, entry, card, paging, note };

    Kind kind = Kind::entry;
    QString title;
    QStringList lines; // secondary lines under the title
    QString symbol; // leading symbol name, none when empty
    QColor tint; // of the symbol, a card's stripe
    QString badge; // a status capsule under the title
    QColor badgeColour;
    QString initials; // a trailing person avatar
    QString accessibleText;
    QStringList actions; // pill buttons drawn under the row
    int tag = -1; // what the screen maps the row back to

    bool operator==(const WorkToolRow&) const = default;
};

// The rows of a work-tool list: the screen's own rows at the top and the bottom, and between them
// the entries of a store's list, each in its group (a section under its header, shown while it holds
// entries) or left out (a search passes it over). The entries follow the store's row changes, so an
// appended page costs its own rows; a new search shows them all again.
class WorkToolRows : public ListRows {
    Q_OBJECT
public:
    struct Entries {
        std::function<size_t()> count;
        // The entry's group, or -1 when it is not shown.
        std::function<int(size_t index)> group;
        std::function<WorkToolRow(size_t index)> row;
        // One per group: its header, if any.
        std::vector<std::optional<WorkToolRow>> headers{std::nullopt};
    };

    explicit WorkToolRows(QObject* parent = nullptr);

    // Shows another list's entries, or the same ones by another rule.
    void setEntries(Entries entries);
    // The rule stays, what it gives changed (a search): the entries are shown again.
    void refilter();
    // The store's list changed as `changes` say.
    void follow(const std::vector<RowChange>& changes);
    // The rows above and below the entries.
    void setHead(std::vector<WorkToolRow> rows);
    void setTail(std::vector<WorkToolRow> rows);

    WorkToolRow row(int index) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Group {
        std::vector<size_t> entries; // store positions, in order
    };
    // The group's first row among the entries' rows, its header included.
    int groupStart(size_t group) const;
    int headerRows(size_t group) const;
    void rebuild();
    void insertEntry(size_t index);
    void removeEntry(size_t index);
    // Runs `update` as the change is announced, once the model's rows are what the change made them.
    void announce(RowChange change, std::function<void()> update);
    void followRowChange(const RowChange& change) override;
    void replaceOwn(std::vector<WorkToolRow>& own, std::vector<WorkToolRow> rows, int first);

    Entries entries_;
    std::vector<Group> groups_;
    std::vector<int> groupOf_; // per store position
    std::vector<WorkToolRow> head_;
    std::vector<WorkToolRow> tail_;
    std::function<void()> pending_;
};

// A list of work-tool rows that measures and paints only the rows in view, so ten thousand rows cost
// no more to show than fifty. Rows are activated by a click or Return; a paging row asks for more
// when it comes into view, and again once rows came or went.
class WorkToolList : public PaintedListView {
    Q_OBJECT
public:
    explicit WorkToolList(QWidget* parent = nullptr);

    void setRows(WorkToolRows* rows);
    WorkToolRows* rows() const { return rows_; }
    // The rows as they stand, for reading them out.
    std::vector<WorkToolRow> shownRows() const;
    // The rows painted by the last paint.
    int paintedRowCount() const { return painted_; }
    QRect actionRect(int row, int action) const;

    // Activates a row as a click would (tests, keyboard).
    void activate(int row);
    void trigger(int row, int action);

signals:
    void rowActivated(int tag);
    void actionTriggered(int tag, int action);
    // A paging row came into view.
    void pagingShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkToolRows* rows_ = nullptr;
    int painted_ = 0;
    bool pagingAnnounced_ = false;
};

} // namespace tessary
