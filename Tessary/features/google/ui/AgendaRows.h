#pragma once

#include "Tessary/features/google/ui/GoogleListRows.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Theme.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <optional>
#include <tuple>
#include <vector>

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
// the end. A week replaced resets it; an event added by a page goes into its day on its own.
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

    using GoogleProgressRows::GoogleProgressRows;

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

private:
    struct Row {
        bool header = false;
        QString key;
        QString title; // a header's
        NativeAgendaEntry entry;
    };

    std::vector<Row> rows_;
    // Each day's key and the row of its header, in key order.
    std::vector<std::pair<QString, int>> days_;
};

// Paints the agenda's rows: a day header, an event (time column beside a tinted card with its
// bar, title, time and place, and "Canceled"), or the progress row.
class NativeAgendaRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // `accent` tints the bar and, at `cardOpacity`, the card.
    NativeAgendaRowDelegate(DynamicColour accent, double cardOpacity, QObject* parent = nullptr);
    void setTypeSize(DynamicTypeSize size) { size_ = size; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Lays out an event row in `rect`; paints it when `painter` is given. Answers its height.
    int eventRow(QPainter* painter, const QRect& rect, const QModelIndex& index, bool selected) const;

    DynamicColour accent_;
    double cardOpacity_;
    DynamicTypeSize size_ = DynamicTypeSize::large;
};

} // namespace tessary
