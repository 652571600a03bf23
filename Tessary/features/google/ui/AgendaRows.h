#pragma once

#include "Tessary/features/google/ui/GoogleListRows.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Theme.h"

#include <QAbstractListModel>

#include <functional>
#include <optional>
#include <tuple>
#include <vector>

class QAbstractItemDelegate;

namespace tessary {

// One event as an agenda row draws it.
struct NativeAgendaEntry {
    QString id;
    QString time;
    QString title;
    QString detail;
    bool canceled = false;
    // The place among the day's events: all-day first, then by start, events without one last.
    std::tuple<bool, bool, qint64> order{};
};

// An agenda's list: a header row for each day, then its events, and an optional progress row at
// the end. It follows its store's rows: a reset shows the week anew, and each event a page added
// goes into its day on its own.
class AgendaRows : public GoogleProgressRows {
    Q_OBJECT
public:
    enum class Kind { header, event, progress };
    enum Role { kindRole = Qt::UserRole + 1, idRole, timeRole, titleRole, detailRole, canceledRole };
    struct Day {
        QString key;
        QString title;
        std::vector<NativeAgendaEntry> entries;
    };

    struct Added {
        QString key;
        QString title; // of its day
        NativeAgendaEntry entry;
    };
    // What the store's rows show: every day, or the events of the rows from `first` on that match.
    struct Source {
        std::function<std::vector<Day>()> days;
        std::function<std::vector<Added>(qsizetype first, qsizetype count)> added;
    };

    using GoogleProgressRows::GoogleProgressRows;

    void setSource(Source source) { source_ = std::move(source); }
    // The store's edit of its rows, read through the source.
    void follow(const std::vector<RowChange>& changes);
    // Days in key order, each with its events in order.
    void reset(std::vector<Day> days);
    // Puts an event after the events of its day that do not come after it; a new day gets its header.
    void insert(const QString& key, const QString& title, NativeAgendaEntry entry);
    // The progress row's text; none: no progress row.
    void setProgress(const std::optional<QString>& text);

    Kind kind(int row) const;
    // The event id of a row; empty for a header or the progress row.
    QString id(int row) const;
    int progressRow() const { return progress() ? int(rows_.size()) : -1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Only events are chosen; headers and the progress row are not.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    void followRowChange(const RowChange& change) override;

private:
    struct Row {
        bool header = false;
        QString key;
        QString title; // a header's
        NativeAgendaEntry entry;
    };

    Source source_;
    std::vector<Row> rows_;
    // The rows the change being announced brings: all of them for a reset, else those inserted.
    std::vector<Row> pending_;
    // Each day's key and the row of its header, in key order.
    std::vector<std::pair<QString, int>> days_;
};

// Paints the agenda's rows: a day header, an event (time column beside a tinted card with its
// bar, title, time and place, and "Canceled"), or the progress row. `accent` tints the bar and, at
// `cardOpacity`, the card.
QAbstractItemDelegate* agendaRowPainter(DynamicColour accent, double cardOpacity, QObject* parent = nullptr);

} // namespace tessary
