#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/health/NativeHealthReader.h"

#include <QAbstractListModel>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLineEdit;

namespace tessary {

class PaintedListView;

// The rows of the records list: a heading a day, the records under it, then the list's state.
class NativeHealthRecordRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { day, record, empty, emptySearch, loading, refreshing, error, more };
    struct Row {
        Kind kind;
        QString text; // a day's heading, the error message
        std::size_t record = 0;
    };
    enum Roles { KindRole = Qt::UserRole + 1, LabelRole, TintRole, SymbolRole };

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const Row& row(int index) const { return rows_[std::size_t(index)]; }
    const std::vector<Row>& rows() const { return rows_; }

    // The list as a whole again (a search, a first page, a change of family).
    void reset(const NativeHealthRecordList& list, std::vector<std::size_t> shown, std::vector<Row> status,
               const std::optional<QString>& timezone);
    // Records appended at the end of an unsearched list: new rows after the last day's, when they all
    // fall on that day or on new days; false when a full reset is needed.
    bool append(const NativeHealthRecordList& list, std::size_t from, std::vector<Row> status,
                const std::optional<QString>& timezone);

private:
    void setStatus(std::vector<Row> status);

    const NativeHealthRecordList* list_ = nullptr;
    std::optional<QString> timezone_;
    std::vector<Row> rows_;
    std::size_t statusRows_ = 0;
    QSet<QString> days_;
    QString lastDay_;
};

class NativeHealthRecordRowPainter : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The Records tab: the account's Health records by day, narrowed to one family, searched over what
// is loaded and paged by scrolling to the end.
class NativeHealthRecordsView : public QWidget {
    Q_OBJECT
public:
    NativeHealthRecordsView(NativeHealthServices services, QWidget* parent = nullptr);

    void setStatus(const NativeHealthStatus& status, qint64 refresh);
    void setFamily(const QString& family);
    void setSearch(const QString& search);
    // Loads the page at `offset`: 0 starts over, another offset pages on.
    void load(qint64 offset);

    const NativeHealthRecordList& list() const { return list_; }
    const std::optional<QString>& error() const { return error_; }
    bool loading() const { return loading_; }
    const QString& loadedFamily() const { return loadedFamily_; }
    NativeHealthRecordRows& rows() { return rows_; }
    PaintedListView* listView() const { return view_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* familyPicker() const { return family_; }

signals:
    void openRecord(const AppleHealthRecord& record);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString loadKey() const;
    void runKeyed();
    void rebuildRows(std::optional<std::size_t> appendedFrom = std::nullopt);
    void maybeLoadMore();
    QCoro::Task<> fetch(qint64 offset);

    NativeHealthServices services_;
    std::optional<QString> timezone_;
    qint64 refresh_ = 0;
    bool statusSet_ = false;
    QString family;
    QString search;
    NativeHealthRecordList list_;
    std::optional<QString> error_;
    QString loadedFamily_;
    QString completedLoadKey_;
    bool loading_ = false;
    Generation requestID_;
    NativeHealthRecordRows rows_;
    PaintedListView* view_;
    QLineEdit* search_;
    QComboBox* family_;
};

} // namespace tessary
