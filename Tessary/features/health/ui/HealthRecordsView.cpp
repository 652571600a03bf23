/*
 * Shows Health records as a painted list under day headings, with a search field and a type filter
 * above. Input goes to HealthRecordsScreen; its rowsChanged signal says how the records changed,
 * and its changed signal makes render() update the rows. HealthRecordRows refers to records by
 * their position in the screen's list and keeps status rows, such as loading or error, after them.
 * A new page is added at the end where the day sections allow it; otherwise all rows are laid out
 * again. Once the closing "more" row is on screen, the next page is read.
 */
#include "Tessary/features/health/ui/HealthRecordsView.h"

#include "Tessary/features/health/HealthRecordsScreen.h"

#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessary {

namespace {

using Kind = HealthRecordRows::Kind;

// Entry i is the family behind item i of the type filter, so index 2, Sleep, gives "sleep". Both
// lists must keep the same order and length.
const QStringList familyValues{QString(), QStringLiteral("workout"), QStringLiteral("sleep"),
                               QStringLiteral("quantity")};

// The line breaks matter to the painter, which styles lines by position: the first is the heading,
// the second the detail, and the last line of an error the action. An error text of "Offline" thus
// gives three lines.
QString statusText(Kind kind, const QString& text)
{
    switch (kind) {
    case Kind::empty:
        return QStringLiteral("No shared records\nTry another type. Only records shared with Quibb appear here.");
    case Kind::emptySearch: return QStringLiteral("No matching records\nSearch covers the records loaded so far.");
    case Kind::loading: return QStringLiteral("Loading records");
    case Kind::refreshing: return QStringLiteral("Refreshing records");
    case Kind::error: return QStringLiteral("Records couldn’t refresh\n") + text + QStringLiteral("\nTry again");
    case Kind::more: return QStringLiteral("Loading more records…");
    default: return text;
    }
}

} // namespace

int HealthRecordRows::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invalid root index has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant HealthRecordRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const Row& row = rows_[std::size_t(index.row())];
    if (role == KindRole)
        return int(row.kind);
    // Headings and status rows answer only with text; the label, tint and symbol roles stay empty
    // for them.
    if (row.kind != Kind::record || !list_) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return statusText(row.kind, row.text);
        return {};
    }
    // row.record is a position in the whole loaded list, not among the rows or the search results.
    const AppleHealthRecord& record = list_->records()[row.record];
    if (role == LabelRole) {
        const NativeHealthRecordLabel label = NativeHealthRecordLabel::of(record, timezone_);
        // The painter reads these by position: title, time, value, unit. A missing value or unit
        // becomes an empty string so that the places do not shift.
        return QStringList{label.title, label.time, label.value.value_or(QString()), label.unit.value_or(QString())};
    }
    if (role == TintRole)
        return HealthParts::tint(healthRecordTint(record.type_identifier)).current();
    if (role == SymbolRole)
        return NativeHealthDisplay::symbol(record.type_identifier);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // One line for display and for screen readers, such as "Steps, 08:00, 1200 steps". The
        // unit is added only after a value.
        const NativeHealthRecordLabel label = NativeHealthRecordLabel::of(record, timezone_);
        QString text = label.title + QStringLiteral(", ") + label.time;
        if (label.value)
            text += QStringLiteral(", ") + *label.value + (label.unit ? u' ' + *label.unit : QString());
        return text;
    }
    return {};
}

// Swaps the status rows at the end for new ones. It sends no model signals, so it has to run
// between the begin and end of a model reset.
void HealthRecordRows::setStatus(std::vector<Row> status)
{
    rows_.resize(rows_.size() - statusRows_);
    statusRows_ = status.size();
    rows_.insert(rows_.end(), std::make_move_iterator(status.begin()), std::make_move_iterator(status.end()));
}

// Lays out all rows from the positions in `shown`, grouped by day, and remembers the days so that
// append() can tell whether a later page fits on.
void HealthRecordRows::reset(const HealthRecordList& list, std::vector<std::size_t> shown, std::vector<Row> status,
                             const std::optional<QString>& timezone)
{
    beginResetModel();
    // Only the address is kept, so the list must outlive its use here and stay where it is. A
    // change to its records has to be followed by reset() or append().
    list_ = &list;
    timezone_ = timezone;
    rows_.clear();
    statusRows_ = 0;
    days_.clear();
    lastDay_.clear();
    // Days in order of first appearance, each with its records in list order.
    std::vector<QString> order;
    // A hash has no order, so `order` keeps the days as they first appear. Records with the days
    // A, B, A give section A with records 0 and 2, then section B with record 1.
    QHash<QString, std::vector<std::size_t>> byDay;
    for (std::size_t index : shown) {
        const QString day = NativeHealthDisplay::recordDay(list.records()[index], timezone);
        auto it = byDay.find(day);
        if (it == byDay.end()) {
            order.push_back(day);
            it = byDay.insert(day, {});
        }
        it->push_back(index);
    }
    for (const QString& day : order) {
        rows_.push_back({Kind::day, NativeHealthDisplay::dayHeading(day, timezone), 0});
        for (std::size_t index : byDay.value(day))
            rows_.push_back({Kind::record, {}, index});
        days_.insert(day);
    }
    if (!order.empty())
        lastDay_ = order.back();
    setStatus(std::move(status));
    endResetModel();
}

// Adds the records from position `from` on without resetting the model, which leaves the existing
// rows in place. Returns false before anything is changed if that is not possible, and the caller
// must then use reset(). With `from` at the list's size only the status rows are replaced.
bool HealthRecordRows::append(const HealthRecordList& list, std::size_t from, std::vector<Row> status,
                              const std::optional<QString>& timezone)
{
    // Another list or time zone makes the existing positions or day headings invalid.
    if (list_ != &list || timezone_ != timezone)
        return false;
    std::vector<Row> added;
    QString last = lastDay_;
    QSet<QString> fresh;
    for (std::size_t i = from; i < list.records().size(); ++i) {
        const QString day = NativeHealthDisplay::recordDay(list.records()[i], timezone);
        // Records of the bottom section's day go on without a new heading. With days A and B
        // shown, a page of B, C adds a record and then a section, while a page holding A fails,
        // because A's section lies further up.
        if (day != last) {
            if (days_.contains(day) || fresh.contains(day))
                return false; // an earlier day's section grows: the rows are laid out again
            fresh.insert(day);
            added.push_back({Kind::day, NativeHealthDisplay::dayHeading(day, timezone), 0});
            last = day;
        }
        added.push_back({Kind::record, {}, i});
    }
    // The status rows leave first, so that new records follow the old ones directly. With 12 rows
    // of which 2 are status, rows 10 and 11 are removed and the new ones start at 10.
    const int first = int(rows_.size() - statusRows_);
    if (statusRows_) {
        beginRemoveRows({}, first, int(rows_.size()) - 1);
        rows_.resize(std::size_t(first));
        statusRows_ = 0;
        endRemoveRows();
    }
    added.insert(added.end(), status.begin(), status.end());
    // beginInsertRows needs a range with at least one row, so an update that adds neither records
    // nor status skips it.
    if (!added.empty()) {
        beginInsertRows({}, first, first + int(added.size()) - 1);
        rows_.insert(rows_.end(), added.begin(), added.end());
        statusRows_ = status.size();
        endInsertRows();
    }
    // The known days are updated only now, after the last point where the method could have
    // failed.
    days_.unite(fresh);
    lastDay_ = last;
    return true;
}

namespace {

// Paints a row from the model's roles alone, in one of three forms: a day heading, a record, or
// centred status lines. Its offsets fit the heights given by recordRowSize().
void paintRecordRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto kind = Kind(index.data(HealthRecordRows::KindRole).toInt());
    const QRect r = option.rect;
    if (kind == Kind::day) {
        p->setPen(Palette::secondaryText().current());
        p->setFont(MiniDesignText::font(TextStyle::footnote, QFont::DemiBold));
        p->drawText(r.adjusted(20, 12, -16, -4), Qt::AlignLeft | Qt::AlignBottom, index.data().toString());
    } else if (kind == Kind::record) {
        if (option.state & QStyle::State_HasFocus)
            p->fillRect(r, Palette::softFill().current());
        const QStringList label = index.data(HealthRecordRows::LabelRole).toStringList();
        const QColor tint = index.data(HealthRecordRows::TintRole).value<QColor>();
        const QRectF icon(r.left() + 20, r.center().y() - 21, 38, 42);
        QPainterPath tile;
        tile.addRoundedRect(icon, 12, 12);
        QColor soft = tint;
        soft.setAlphaF(0.09f);
        p->fillPath(tile, soft);
        HealthParts::paintSymbol(*p, icon, index.data(HealthRecordRows::SymbolRole).toString(), tint, 15);
        const QString value = label.value(2);
        const QString unit = label.value(3);
        QFont valueFont = MiniDesignText::font(TextStyle::title2, QFont::DemiBold);
        valueFont.setPointSizeF(valueFont.pointSizeF() * 0.8);
        // Measured first because the title gets what is left over; the extra 8 keeps the two
        // apart. A record without a value gives the title the full width.
        const int valueWidth = value.isEmpty() ? 0 : QFontMetrics(valueFont).horizontalAdvance(value) + 8;
        // In a 400 wide row starting at 0, the icon ends at 58. With a value width of 38 the text
        // runs from 70 to 338, and the value starts at 345.
        const QRect text(int(icon.right()) + 12, r.top() + 12, r.width() - int(icon.right()) - 36 - valueWidth,
                         r.height() - 24);
        p->setPen(Palette::primaryText().current());
        p->setFont(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold));
        p->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                    p->fontMetrics().elidedText(label.value(0), Qt::ElideRight, text.width()));
        p->setPen(Palette::secondaryText().current());
        p->setFont(MiniDesignText::font(TextStyle::caption));
        p->drawText(text.adjusted(0, text.height() / 2 + 3, 0, 0), Qt::AlignLeft | Qt::AlignTop, label.value(1));
        if (!value.isEmpty()) {
            const QRect side(r.right() - 16 - valueWidth, r.top() + 8, valueWidth, r.height() - 16);
            p->setPen(Palette::primaryText().current());
            p->setFont(valueFont);
            // With a unit the value sits in the upper half and the unit below it; without one it
            // is centred in the row.
            p->drawText(side.adjusted(0, 0, 0, unit.isEmpty() ? 0 : -side.height() / 2),
                        Qt::AlignRight | (unit.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom), value);
            if (!unit.isEmpty()) {
                p->setPen(Palette::secondaryText().current());
                p->setFont(MiniDesignText::font(TextStyle::caption));
                // Extended 40 to the left because the column is as wide as the value, and a unit
                // can be longer than its number.
                p->drawText(side.adjusted(-40, side.height() / 2 + 2, 0, 0), Qt::AlignRight | Qt::AlignTop, unit);
            }
        }
        p->setPen(Palette::separator().current());
        // Starts at the title's left edge, so the line does not run under the icon.
        p->drawLine(QPointF(text.left(), r.bottom() + 0.5), QPointF(r.right() - 16, r.bottom() + 0.5));
    } else {
        const QStringList lines = index.data().toString().split(u'\n');
        p->setPen(Palette::primaryText().current());
        p->setFont(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold));
        int y = r.top() + 12;
        for (int i = 0; i < lines.size(); ++i) {
            // Only an error has an action, in its last line. This test comes after the second-line
            // style below, so the action's style wins even if it is the second line.
            const bool action = kind == Kind::error && i == lines.size() - 1;
            if (i == 1) {
                p->setPen(Palette::secondaryText().current());
                p->setFont(MiniDesignText::font(TextStyle::footnote));
            }
            if (action) {
                p->setPen(Palette::accent().current());
                p->setFont(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold));
            }
            p->drawText(QRect(r.left() + 20, y, r.width() - 40, 22), Qt::AlignHCenter | Qt::AlignVCenter, lines[i]);
            y += 24;
        }
    }
}

// Status lines start at 12 and are 24 apart, each 22 high: one line ends at 34, two at 58 and
// three at 82, which fit the heights of 48, 72 and 96. The view is given a nominal width of 100.
QSize recordRowSize(const QStyleOptionViewItem&, const QModelIndex& index)
{
    switch (Kind(index.data(HealthRecordRows::KindRole).toInt())) {
    case Kind::day: return {100, 40};
    case Kind::record: return {100, 68};
    case Kind::error: return {100, 96};
    case Kind::empty:
    case Kind::emptySearch: return {100, 72};
    default: return {100, 48};
    }
}

} // namespace

HealthRecordsView::HealthRecordsView(HealthRecordsScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen)
{
    auto* layout = flatColumn(this, 4);
    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 8, 20, 0);
    search_ = new QLineEdit(header);
    search_->setPlaceholderText(QStringLiteral("Search loaded records"));
    search_->setAccessibleName(QStringLiteral("Search loaded Health records"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumHeight(40);
    headerLayout->addWidget(search_);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(HealthParts::text(QStringLiteral("Shared records"), int(TextStyle::subheadline),
                                           Palette::secondaryText(), header));
    filterRow->addStretch();
    family_ = new QComboBox(header);
    // Filled before its signal is connected, so the first item becoming current does not count as
    // a choice by the user.
    family_->addItems({QStringLiteral("All records"), QStringLiteral("Workouts"), QStringLiteral("Sleep"),
                       QStringLiteral("Measurements")});
    family_->setAccessibleName(QStringLiteral("Record type"));
    family_->setMinimumHeight(32);
    filterRow->addWidget(family_);
    headerLayout->addLayout(filterRow);
    layout->addWidget(header);

    view_ = new PaintedListView(this);
    view_->setModel(&rows_);
    view_->setItemDelegate(new KitRowPainter(recordRowSize, paintRecordRow, view_));
    view_->setAccessibleName(QStringLiteral("Health records"));
    view_->setFrameShape(QFrame::NoFrame);
    layout->addWidget(view_, 1);

    connect(search_, &QLineEdit::textChanged, this, &HealthRecordsView::setSearch);
    connect(search_, &QLineEdit::returnPressed, search_, [this] { search_->clearFocus(); });
    connect(family_, &QComboBox::currentIndexChanged, this,
            [this](int index) { setFamily(familyValues.value(index)); });
    // Shared by mouse and keyboard. A record row is handed out through openRecord, an error row
    // tries again wherever it is hit, and headings and other status rows do nothing.
    auto open = [this](const QModelIndex& index) {
        const auto& row = rows_.row(index.row());
        if (row.kind == Kind::record)
            emit openRecord(screen_.list().records()[row.record]);
        else if (row.kind == Kind::error)
            refresh();
    };
    connect(view_, &PaintedListView::clicked, this, [open](const QModelIndex& index, QPoint) { open(index); });
    connect(view_, &PaintedListView::activated, this, open);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &HealthRecordsView::maybeLoadMore);
    // Only the last change is kept until render() takes it. The list of changes must not be empty.
    connect(&screen_, &RowsNotifier::rowsChanged, this,
            [this](const std::vector<RowChange>& changes) { change_ = changes.back(); });
    connect(&screen_, &ChangeNotifier::changed, this, &HealthRecordsView::render);
}

void HealthRecordsView::setStatus(const NativeHealthStatus& status, qint64 refresh)
{
    // The screen gets the status first because its read key stays empty until one is set;
    // runKeyed() then works with the new key.
    screen_.setStatus(status, refresh);
    runKeyed();
}

void HealthRecordsView::setFamily(const QString& value)
{
    // Ends the round trip with the filter: setting its index below calls this method again with
    // the same family. For that the screen must have the family before the filter is moved.
    if (value == screen_.family())
        return;
    screen_.setFamily(value);
    search_->clearFocus();
    const int index = int(familyValues.indexOf(value));
    if (family_->currentIndex() != index)
        family_->setCurrentIndex(index);
    runKeyed();
}

void HealthRecordsView::setSearch(const QString& value)
{
    // Typing arrives here with the text already in the field, and setting it again would move the
    // cursor to the end. A call from code does set it, which passes through this method once more
    // by way of textChanged.
    if (search_->text() != value)
        search_->setText(value);
    screen_.setSearch(value);
}

// Turns the remembered change into the position from which records are new. Taking the change also
// clears it, so the next notification does not apply it again.
void HealthRecordsView::render()
{
    // No edit of the records: only the rows below them change.
    const std::optional<RowChange> change = std::exchange(change_, std::nullopt);
    // The list's size as starting point means no new records. An insertion gives its first
    // position, and any other change gives none, which forces a full layout.
    if (!change)
        rebuildRows(screen_.list().records().size());
    else if (change->kind == RowChange::Kind::inserted)
        rebuildRows(std::size_t(change->first));
    else
        rebuildRows(std::nullopt);
}

// Works out the visible records and the status rows from the screen, then adds to the model if it
// can and resets it if not.
void HealthRecordsView::rebuildRows(std::optional<std::size_t> appendedFrom)
{
    using Row = HealthRecordRows::Row;
    const HealthRecordList& list = screen_.list();
    const QString& search = screen_.search();
    const std::optional<QString>& timezone = screen_.timezone();
    const std::optional<QString>& error = screen_.error();
    const bool loading = screen_.loading();
    // After a switch of family the list may still hold the old one. Its records are then not
    // shown, and neither "empty" nor "more" may be said about the new family.
    const bool familyShown = screen_.loadedFamily() == screen_.family();
    std::vector<std::size_t> shown;
    if (familyShown)
        shown = list.filtered(search, timezone);
    std::vector<Row> status;
    if (familyShown && shown.empty() && !loading && !error)
        status.push_back({search.isEmpty() ? Kind::empty : Kind::emptySearch, {}, 0});
    // Refreshing is said only with records of this family in the list; otherwise it is a first
    // load.
    if (loading)
        status.push_back({!list.records().empty() && familyShown ? Kind::refreshing : Kind::loading, {}, 0});
    if (error)
        status.push_back({Kind::error, *error, 0});
    // Has to stay the last status row, since maybeLoadMore() looks only there. After an error it
    // is left out, so scrolling does not page on until the user has tried again.
    if (familyShown && list.next() && !error)
        status.push_back({Kind::more, {}, 0});
    // Rows are added only without a search, because append() takes every record from the given
    // position unfiltered. status is copied into that call, so reset() can still move it if
    // append() returns false.
    if (!(appendedFrom && familyShown && search.isEmpty() && rows_.append(list, *appendedFrom, status, timezone)))
        rows_.reset(list, std::move(shown), std::move(status), timezone);
    // Queued so that it runs after this update is over. It also covers a page too short to fill
    // the view, where no scrolling would ask for the next one.
    QMetaObject::invokeMethod(this, &HealthRecordsView::maybeLoadMore, Qt::QueuedConnection);
    const auto outcome =
        MiniAppLoadVisit::outcomeFor(screen_.completed(), loading, bool(error), false, list.records().empty(), false);
    HealthParts::reportOutcome(this, outcome ? std::optional<int>(int(*outcome)) : std::nullopt);
}

// Runs on scrolling and after each row update, and reads on only if the "more" row is last and on
// screen. A short list thus fills up page by page until that row is pushed out of view or no page
// is left.
void HealthRecordsView::maybeLoadMore()
{
    const int last = rows_.rowCount() - 1;
    const auto& next = screen_.list().next();
    // The test for an empty model comes first, as row(-1) would not exist. The offset is checked
    // too, because the screen may have moved on since the rows were laid out.
    if (last < 0 || rows_.row(last).kind != Kind::more || !view_->rowOnScreen(last) || !next)
        return;
    screen_.readPage(*next);
}

} // namespace tessary
