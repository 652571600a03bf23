#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/base/RowChange.h"
#include "TessaryCore/health/HealthReader.h"

#include <QAbstractListModel>
#include <QSet>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace tessary {

class HealthRecordsScreen;
class PaintedListView;

// The rows of the records list: a heading a day, the records under it, then the list's state.
class HealthRecordRows : public QAbstractListModel {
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
    void reset(const HealthRecordList& list, std::vector<std::size_t> shown, std::vector<Row> status,
               const std::optional<QString>& timezone);
    // Records appended at the end of an unsearched list: new rows after the last day's, when they all
    // fall on that day or on new days; false when a full reset is needed.
    bool append(const HealthRecordList& list, std::size_t from, std::vector<Row> status,
                const std::optional<QString>& timezone);

private:
    void setStatus(std::vector<Row> status);

    const HealthRecordList* list_ = nullptr;
    std::optional<QString> timezone_;
    std::vector<Row> rows_;
    std::size_t statusRows_ = 0;
    QSet<QString> days_;
    QString lastDay_;
};

// The Records tab: the account's Health records by day, narrowed to one family, searched over what
// is loaded and paged by scrolling to the end. It draws its screen and hands it the input.
class HealthRecordsView : public MiniAppPage {
    Q_OBJECT
public:
    explicit HealthRecordsView(HealthRecordsScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("Records"); }
    HealthRecordsScreen& screen() const { return screen_; }
    void setStatus(const NativeHealthStatus& status, qint64 refresh);
    void setFamily(const QString& family);
    void setSearch(const QString& search);

    HealthRecordRows& rows() { return rows_; }
    PaintedListView* listView() const { return view_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* familyPicker() const { return family_; }

signals:
    void openRecord(const AppleHealthRecord& record);

private:
    void render();
    void rebuildRows(std::optional<std::size_t> appendedFrom);
    void maybeLoadMore();

    HealthRecordsScreen& screen_;
    // What the screen's last edit did to its records, until the page draws it.
    std::optional<RowChange> change_;
    HealthRecordRows rows_;
    PaintedListView* view_;
    QLineEdit* search_;
    QComboBox* family_;
};

} // namespace tessary
