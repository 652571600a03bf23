/*
 * Turns the task store and the task list store into Qt list models and paints their rows. Row
 * changes from a store go through applyRowChanges, while its general change signal reaches
 * stateChanged, which updates the progress row and, in the chooser, the selection. The painter
 * reads what it needs through data() and its roles, beginning with kindRole, which picks the
 * branch for both size and drawing. Both models hold references to their stores, so a store must
 * outlive its use by the model.
 */
#include "Tessary/features/google/ui/GoogleTaskRows.h"

#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

#include <QPainter>

#include <algorithm>

namespace tessary {

namespace {

using Status = NativeGoogleTask::Status;
using Kind = GoogleTaskRows::Kind;

constexpr int inset = 16;
constexpr int padding = 12;
constexpr int spacing = 6;
constexpr int groupPadding = 10;
// With a 24-pixel mark the date lines up under the title: 16 + 32 = 48, and the title starts at 16
// + 24 + 6 + 2 = 48.
constexpr int dueIndent = 32;

QFont titleFont(bool struck)
{
    QFont font = MiniDesignText::font(TextStyle::body);
    font.setStrikeOut(struck);
    return font;
}

QFont groupFont()
{
    return MiniDesignText::font(TextStyle::body, QFont::DemiBold);
}

double markPoints()
{
    return MiniDesignText::pointSize(TextStyle::title2);
}

int markSide()
{
    // Rounded up, so that whole-pixel row heights leave room for the full symbol.
    return int(std::ceil(SystemSymbol::side(markPoints())));
}

int firstLineHeight()
{
    // Measured without strike-out for open and completed tasks alike; the taller of mark and text
    // sets the line.
    return std::max(markSide(), QFontMetrics(titleFont(false)).height());
}

QColor blue()
{
    return Palette::systemBlue().current();
}

// The kit's secondary colour, as every painted row of the application has it.
QColor secondary()
{
    return Palette::secondaryLabel().current();
}

QString untitled(const NativeGoogleTask& task)
{
    // A missing title gets the fallback; an empty one stays empty.
    return task.title.value_or(QStringLiteral("Untitled task"));
}

} // namespace

// ---- the rows ----

namespace {

const QString moreTasks = QStringLiteral("Loading more tasks…");
const QString moreLists = QStringLiteral("Loading more lists…");

std::optional<QString> progressText(bool shown, const QString& text)
{
    return shown ? std::optional<QString>(text) : std::nullopt;
}

} // namespace

GoogleTaskRows::GoogleTaskRows(GoogleTaskCollectionStore& tasks, DeviceCalendar device, QObject* parent)
    : GoogleProgressRows(parent), tasks_(tasks), device_(std::move(device))
{
    connect(&tasks_, &RowsNotifier::rowsChanged, this,
            [this](const std::vector<RowChange>& changes) { applyRowChanges(changes); });
    connect(&tasks_, &ChangeNotifier::changed, this, &GoogleTaskRows::stateChanged);
    // The rows already in the store are adopted first, then the reset step seeds the progress row
    // without a signal, as no view can be attached to the model yet.
    adoptRows(int(tasks_.rowCount()));
    followRowChange({RowChange::Kind::reset, 0, tasks_.rowCount()});
}

int GoogleTaskRows::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children. With 5 followed rows and a progress row
    // the answer is 6.
    return parent.isValid() ? 0 : followedCount() + progressRows();
}

Kind GoogleTaskRows::kind(int row) const
{
    // Rows count from 0: with 5 followed rows, row 5 is the progress row, and the store is not
    // asked about it.
    if (row >= followedCount())
        return Kind::progress;
    return tasks_.isGroupRow(row) ? Kind::group : Kind::task;
}

std::shared_ptr<NativeGoogleTaskControl> GoogleTaskRows::control(int row) const
{
    // Null for the progress row, which lets the collection view ignore a click on it.
    return row < followedCount() ? tasks_.taskAt(row) : nullptr;
}

QVariant GoogleTaskRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Kind k = kind(index.row());
    // Answered before the kinds part, because sizing and painting choose their branch by it.
    if (role == kindRole)
        return int(k);
    if (k == Kind::group) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return GoogleTaskCollectionStore::completedLabel(tasks_.completedCount());
        if (role == expandedRole)
            return tasks_.showCompleted();
        return {};
    }
    if (k == Kind::progress)
        return progressData(role);
    const auto c = control(index.row());
    if (!c)
        return {};
    const NativeGoogleTask& task = c->task();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return untitled(task);
    case idRole: return task.id;
    case completedRole: return task.status == Status::completed;
    case uncertainRole: return c->uncertain();
    case dueRole:
        // Without a day label the value stays invalid; taskRowSize and paintTaskRow both test
        // isValid to leave the date line out.
        if (const auto due = GoogleCommunicationPresentation::dayLabel(task.due, device_))
            return *due;
        return {};
    default: return {};
    }
}

void GoogleTaskRows::followRowChange(const RowChange& change)
{
    // During a reset the row is set silently, since views read the model afresh afterwards. For
    // other changes the row is left to stateChanged, which announces it.
    if (change.kind == RowChange::Kind::reset)
        resetProgress(progressText(tasks_.showsProgressRow(), moreTasks));
}

void GoogleTaskRows::stateChanged()
{
    // setProgress returns at once for an unchanged text, so a store change that does not concern
    // the progress row sends no signal from here.
    setProgress(progressText(tasks_.showsProgressRow(), moreTasks), followedCount());
}

// ---- the chooser's rows ----

GoogleTaskListRows::GoogleTaskListRows(GoogleTaskListsStore& lists, QObject* parent)
    : GoogleProgressRows(parent), lists_(lists)
{
    connect(&lists_, &RowsNotifier::rowsChanged, this,
            [this](const std::vector<RowChange>& changes) { applyRowChanges(changes); });
    connect(&lists_, &ChangeNotifier::changed, this, &GoogleTaskListRows::stateChanged);
    // This has to precede followRowChange, which numbers the ids up to followedCount().
    adoptRows(int(lists_.lists().size()));
    followRowChange({RowChange::Kind::reset, 0, qsizetype(lists_.lists().size())});
}

int GoogleTaskListRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : followedCount() + progressRows();
}

GoogleTaskRowKind GoogleTaskListRows::kind(int row) const
{
    return row < followedCount() ? Kind::list : Kind::progress;
}

std::optional<QString> GoogleTaskListRows::listID(int row) const
{
    // The progress row and rows out of range have no id, so choosing them in the chooser does
    // nothing.
    if (row < 0 || row >= followedCount())
        return std::nullopt;
    return lists_.lists()[size_t(row)].id;
}

QVariant GoogleTaskListRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Kind k = kind(index.row());
    if (role == GoogleTaskRows::kindRole)
        return int(k);
    if (k == Kind::progress)
        return progressData(role);
    const NativeGoogleTaskList& list = lists_.lists()[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return list.title;
    case GoogleTaskRows::idRole: return list.id;
    // Compared with the model's own copy of the choice, so the answer changes together with the
    // redraw in stateChanged. Without a choice no row matches.
    case GoogleTaskRows::selectedRole: return selected_ == list.id;
    case Qt::CheckStateRole:
        // Read as the selected row by assistive technologies.
        return selected_ == list.id ? Qt::Checked : Qt::Unchecked;
    default: return {};
    }
}

void GoogleTaskListRows::followRowChange(const RowChange& change)
{
    const auto& lists = lists_.lists();
    if (change.kind == RowChange::Kind::reset) {
        // Lists that are gone after the reset would otherwise keep their old row numbers.
        rows_.clear();
        selected_ = lists_.selectedList();
        resetProgress(progressText(lists_.showsProgressRow(), moreLists));
    }
    // The rows from the change on are numbered anew; a page only ever adds rows at the end.
    const int from = change.kind == RowChange::Kind::reset ? 0 : int(change.first);
    // When a page is added after 20 rows, change.first is 20: rows 20 onward enter the map, and 0
    // to 19 keep their numbers.
    for (int i = from; i < followedCount(); ++i)
        rows_.insert(lists[size_t(i)].id, i);
}

void GoogleTaskListRows::redraw(const std::optional<QString>& id)
{
    // No id, or the id of a list that is not loaded, gives -1 and no signal.
    if (const int row = id ? rows_.value(*id, -1) : -1; row >= 0)
        emit dataChanged(index(row), index(row));
}

void GoogleTaskListRows::stateChanged()
{
    if (lists_.selectedList() != selected_) {
        const auto before = selected_;
        // Replaced before either redraw, because data() compares with selected_: the old row must
        // already answer as unselected when the view asks again.
        selected_ = lists_.selectedList();
        redraw(before);
        redraw(selected_);
    }
    setProgress(progressText(lists_.showsProgressRow(), moreLists), followedCount());
}

// ---- painting ----

namespace {

// Measures what paintTaskRow draws, so fonts, gaps and the tests for optional lines must stay the
// same in both, or rows clip or leave gaps. With a 24-pixel first line, a 16-pixel date and a
// 14-pixel caption, a task row takes 24 + 24 + 22 + 20 = 90.
QSize taskRowSize(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto k = Kind(index.data(GoogleTaskRows::kindRole).toInt());
    if (k == Kind::group)
        return QSize(option.rect.width(), 2 * groupPadding + std::max(QFontMetrics(groupFont()).height(), markSide()));
    if (k == Kind::progress)
        return QSize(option.rect.width(), GoogleListRows::progressHeight());
    if (k == Kind::list)
        return QSize(option.rect.width(), 2 * padding + QFontMetrics(MiniDesignText::font(TextStyle::body)).height());
    int height = 2 * padding + firstLineHeight();
    if (index.data(GoogleTaskRows::dueRole).isValid())
        height += spacing + QFontMetrics(MiniDesignText::font(TextStyle::subheadline)).height();
    if (index.data(GoogleTaskRows::uncertainRole).toBool())
        height += spacing + QFontMetrics(MiniDesignText::font(TextStyle::caption)).height();
    return QSize(option.rect.width(), height);
}

// Progress, list and group rows return early; what remains is a task, drawn downwards with y
// moving past each part. In a 90-pixel row with both optional lines, the title starts at 12, the
// date at 42 and the caption at 64, ending at 78 with 12 left below.
void paintTaskRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QRect r = option.rect;
    if (option.state & QStyle::State_HasFocus)
        painter->fillRect(r, option.palette.color(QPalette::Highlight).lighter(170));
    const int width = r.width() - 2 * inset;
    const auto k = Kind(index.data(GoogleTaskRows::kindRole).toInt());
    const QString text = index.data(Qt::DisplayRole).toString();

    if (k == Kind::progress) {
        GoogleListRows::drawProgress(*painter, r.adjusted(inset, 0, -inset, 0), text);
        return;
    }
    if (k == Kind::list) {
        // The list's title, and a checkmark at the trailing edge of the chosen one.
        const QRect line = r.adjusted(inset, padding, -inset, -padding);
        const bool chosen = index.data(GoogleTaskRows::selectedRole).toBool();
        // The checkmark's room is taken from the title before eliding: with a 300-pixel line and a
        // 24-pixel mark, the title gets 270. Unchosen rows use the full line.
        const int mark = chosen ? markSide() + spacing : 0;
        const QFont font = MiniDesignText::font(TextStyle::body);
        painter->setFont(font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(line.adjusted(0, 0, -mark, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, line.width() - mark));
        if (chosen)
            SystemSymbol::paint(
                *painter,
                QRectF(line.right() - markSide(), line.center().y() - markSide() / 2.0, markSide(), markSide()),
                QStringLiteral("checkmark"), blue(), MiniDesignText::pointSize(TextStyle::body), true);
        return;
    }
    if (k == Kind::group) {
        // A disclosure row: the label, and the chevron at the trailing edge.
        const QRect line = r.adjusted(inset, groupPadding, -inset, -groupPadding);
        painter->setFont(groupFont());
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        const bool expanded = index.data(GoogleTaskRows::expandedRole).toBool();
        const QRectF chevron(line.right() - markSide(), line.center().y() - markSide() / 2.0, markSide(), markSide());
        SystemSymbol::paint(*painter, chevron,
                            expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), blue(),
                            MiniDesignText::pointSize(TextStyle::caption), true);
        return;
    }

    const bool done = index.data(GoogleTaskRows::completedRole).toBool();
    int y = r.top() + padding;
    const int line = firstLineHeight();
    // Centred on the first line: a 30-pixel line puts a 24-pixel mark 3 pixels down.
    const QRectF mark(r.left() + inset, y + (line - markSide()) / 2.0, markSide(), markSide());
    SystemSymbol::paint(*painter, mark, done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                        done ? blue() : secondary(), markPoints());
    const int textX = r.left() + inset + markSide() + spacing + 2;
    const QFont title = titleFont(done);
    const QFontMetrics titleMetrics(title);
    painter->setFont(title);
    painter->setPen(option.palette.color(QPalette::Text));
    // The same width bounds both the rectangle and the elision, so a long title ends in an
    // ellipsis before the trailing inset.
    painter->drawText(QRect(textX, y, r.right() - inset - textX, line),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      titleMetrics.elidedText(text, Qt::ElideRight, r.right() - inset - textX));
    y += line;
    if (const QVariant due = index.data(GoogleTaskRows::dueRole); due.isValid()) {
        const QFont font = MiniDesignText::font(TextStyle::subheadline);
        const int height = QFontMetrics(font).height();
        y += spacing;
        painter->setFont(font);
        painter->setPen(blue());
        painter->drawText(QRect(r.left() + inset + dueIndent, y, width - dueIndent, height),
                          Qt::AlignLeft | Qt::TextSingleLine, due.toString());
        y += height;
    }
    if (index.data(GoogleTaskRows::uncertainRole).toBool()) {
        const QFont font = MiniDesignText::font(TextStyle::caption);
        const int height = QFontMetrics(font).height();
        y += spacing;
        painter->setFont(font);
        painter->setPen(secondary());
        // Starts at the mark's edge rather than under the title, and so has the full inner width.
        painter->drawText(QRect(r.left() + inset, y, width, height), Qt::AlignLeft | Qt::TextSingleLine,
                          QStringLiteral("Change unconfirmed · Check status"));
    }
}

} // namespace

QAbstractItemDelegate* googleTaskPainter(QObject* parent)
{
    // Size and paint functions go in as a pair because they depend on the same roles and measures.
    return new KitRowPainter(taskRowSize, paintTaskRow, parent, {});
}

} // namespace tessary
