#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <QStringList>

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
};

// A list that lays out and paints only the rows in view, from the height each row kind takes at the
// current font, so ten thousand rows cost no more to show than fifty. Rows are activated by a click
// or Return; a paging row asks for more when it comes into view.
class WorkToolList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit WorkToolList(QWidget* parent = nullptr);

    void setRows(std::vector<WorkToolRow> rows);
    const std::vector<WorkToolRow>& rows() const { return rows_; }
    // The rows painted by the last paint, for tests.
    int paintedRowCount() const { return painted_; }
    int rowAt(int y) const;
    int rowTop(int row) const { return row >= 0 && size_t(row) < tops_.size() ? tops_[size_t(row)] : 0; }
    int contentHeight() const { return tops_.empty() ? 0 : tops_.back(); }
    QRect actionRect(int row, int action) const;

    // Activates a row as a click would (tests, keyboard).
    void activate(int row);
    void trigger(int row, int action);

    QSize sizeHint() const override;

signals:
    void rowActivated(int tag);
    void actionTriggered(int tag, int action);
    // A paging row came into view.
    void pagingShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int heightOf(const WorkToolRow& row) const;
    void relayout();
    void paintRow(QPainter& p, const WorkToolRow& row, const QRect& rect, bool current) const;

    std::vector<WorkToolRow> rows_;
    std::vector<int> tops_; // tops_[i] is row i's top; one more entry holds the total height
    int current_ = -1;
    int painted_ = 0;
    bool pagingAnnounced_ = false;
};

} // namespace tessary
