#include "Tessary/features/google/ui/GoogleTaskRows.h"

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
    return int(std::ceil(SystemSymbol::side(markPoints())));
}

int firstLineHeight()
{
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
    connect(&tasks_, &GoogleTaskCollectionStore::tasksReset, this, &GoogleTaskRows::reset);
    connect(&tasks_, &GoogleTaskCollectionStore::tasksAppended, this, &GoogleTaskRows::append);
    connect(&tasks_, &GoogleTaskCollectionStore::taskChanged, this, &GoogleTaskRows::taskChanged);
    connect(&tasks_, &ChangeNotifier::changed, this, &GoogleTaskRows::stateChanged);
    reset();
}

int GoogleTaskRows::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const int group = completed_.empty() ? 0 : 1 + shownCompleted();
    return int(open_.size()) + group + progressRows();
}

Kind GoogleTaskRows::kind(int row) const
{
    if (row < groupRow())
        return Kind::task;
    if (!completed_.empty()) {
        if (row == groupRow())
            return Kind::group;
        if (row <= groupRow() + shownCompleted())
            return Kind::task;
    }
    return Kind::progress;
}

std::shared_ptr<NativeGoogleTaskControl> GoogleTaskRows::control(int row) const
{
    if (row < 0 || row >= rowCount() || kind(row) != Kind::task)
        return nullptr;
    return row < groupRow() ? open_[size_t(row)] : completed_[size_t(row - groupRow() - 1)];
}

int GoogleTaskRows::rowOf(const QString& id) const
{
    const Control control = tasks_.find(id);
    if (!control)
        return -1;
    if (const auto [at, found] = find(open_, control.get()); found)
        return int(at);
    if (const auto [at, found] = find(completed_, control.get()); found && expanded_)
        return completedRow(at);
    return -1;
}

QVariant GoogleTaskRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Kind k = kind(index.row());
    if (role == kindRole)
        return int(k);
    if (k == Kind::group) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return GoogleTaskCollectionStore::completedLabel(qsizetype(completed_.size()));
        if (role == expandedRole)
            return expanded_;
        return {};
    }
    if (k == Kind::progress)
        return progressData(role);
    const Control c = control(index.row());
    const NativeGoogleTask& task = c->task();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return untitled(task);
    case idRole: return task.id;
    case completedRole: return task.status == Status::completed;
    case uncertainRole: return c->uncertain();
    case dueRole:
        if (const auto due = GoogleCommunicationPresentation::dayLabel(task.due, device_))
            return *due;
        return {};
    default: return {};
    }
}

GoogleTaskRows::Part GoogleTaskRows::partFor(const NativeGoogleTaskControl& control) const
{
    if (!tasks_.matchesQuery(control.task()))
        return Part::none;
    return control.task().status == Status::completed ? Part::completed : Part::open;
}

std::pair<size_t, bool> GoogleTaskRows::find(const std::vector<Control>& part,
                                             const NativeGoogleTaskControl* control) const
{
    const qsizetype place = order_.value(control, -1);
    const auto at = std::lower_bound(part.begin(), part.end(), place,
                                     [this](const Control& c, qsizetype p) { return order_.value(c.get()) < p; });
    return {size_t(at - part.begin()), at != part.end() && at->get() == control};
}

void GoogleTaskRows::take(qsizetype first, std::vector<Control>& open, std::vector<Control>& completed)
{
    const auto& ids = tasks_.ids();
    for (size_t i = size_t(first); i < ids.size(); ++i) {
        Control c = tasks_.find(ids[i]);
        if (!c || order_.contains(c.get()))
            continue;
        order_.insert(c.get(), qsizetype(i));
        const Part part = partFor(*c);
        if (part != Part::none)
            (part == Part::open ? open : completed).push_back(std::move(c));
    }
}

void GoogleTaskRows::reset()
{
    beginResetModel();
    open_.clear();
    completed_.clear();
    order_.clear();
    order_.reserve(qsizetype(tasks_.ids().size()));
    take(0, open_, completed_);
    expanded_ = tasks_.showCompleted();
    resetProgress(progressText(tasks_.showsProgressRow(), moreTasks));
    endResetModel();
}

void GoogleTaskRows::append(qsizetype first)
{
    std::vector<Control> open;
    std::vector<Control> completed;
    take(first, open, completed);
    if (!open.empty()) {
        const int at = int(open_.size());
        beginInsertRows({}, at, at + int(open.size()) - 1);
        open_.insert(open_.end(), std::make_move_iterator(open.begin()), std::make_move_iterator(open.end()));
        endInsertRows();
    }
    if (completed.empty())
        return;
    if (completed_.empty() || expanded_) {
        // The group row comes with the first completed task.
        const int at = completed_.empty() ? groupRow() : completedRow(completed_.size());
        const int count = (completed_.empty() ? 1 : 0) + (expanded_ ? int(completed.size()) : 0);
        const bool hadGroup = !completed_.empty();
        beginInsertRows({}, at, at + count - 1);
        completed_.insert(completed_.end(), std::make_move_iterator(completed.begin()),
                          std::make_move_iterator(completed.end()));
        endInsertRows();
        if (hadGroup)
            groupChanged();
        return;
    }
    completed_.insert(completed_.end(), std::make_move_iterator(completed.begin()),
                      std::make_move_iterator(completed.end()));
    groupChanged();
}

void GoogleTaskRows::groupChanged()
{
    const QModelIndex group = index(groupRow());
    emit dataChanged(group, group);
}

void GoogleTaskRows::removeFrom(Part part, size_t at)
{
    if (part == Part::open) {
        beginRemoveRows({}, int(at), int(at));
        open_.erase(open_.begin() + qsizetype(at));
        endRemoveRows();
        return;
    }
    if (completed_.size() == 1) {
        // The last completed task takes the group row with it.
        beginRemoveRows({}, groupRow(), groupRow() + shownCompleted());
        completed_.clear();
        endRemoveRows();
        return;
    }
    if (expanded_) {
        beginRemoveRows({}, completedRow(at), completedRow(at));
        completed_.erase(completed_.begin() + qsizetype(at));
        endRemoveRows();
    } else {
        completed_.erase(completed_.begin() + qsizetype(at));
    }
    groupChanged();
}

void GoogleTaskRows::insertInto(Part part, size_t at, Control control)
{
    if (part == Part::open) {
        beginInsertRows({}, int(at), int(at));
        open_.insert(open_.begin() + qsizetype(at), std::move(control));
        endInsertRows();
        return;
    }
    if (completed_.empty()) {
        beginInsertRows({}, groupRow(), groupRow() + (expanded_ ? 1 : 0));
        completed_.push_back(std::move(control));
        endInsertRows();
        return;
    }
    if (expanded_) {
        beginInsertRows({}, completedRow(at), completedRow(at));
        completed_.insert(completed_.begin() + qsizetype(at), std::move(control));
        endInsertRows();
    } else {
        completed_.insert(completed_.begin() + qsizetype(at), std::move(control));
    }
    groupChanged();
}

void GoogleTaskRows::taskChanged(NativeGoogleTaskControl* control)
{
    if (!control || !order_.contains(control))
        return;
    const auto [openAt, inOpen] = find(open_, control);
    const auto [doneAt, inDone] = find(completed_, control);
    const Part now = inOpen ? Part::open : inDone ? Part::completed : Part::none;
    const Part next = partFor(*control);
    if (now == next) {
        // The usual case: the row stays where it is and redraws alone.
        const int row = now == Part::open                     ? int(openAt)
                        : now == Part::completed && expanded_ ? completedRow(doneAt)
                                                              : -1;
        if (row >= 0)
            emit dataChanged(index(row), index(row));
        return;
    }
    Control kept = now == Part::open        ? open_[openAt]
                   : now == Part::completed ? completed_[doneAt]
                                            : tasks_.find(control->task().id);
    if (now != Part::none)
        removeFrom(now, now == Part::open ? openAt : doneAt);
    if (next != Part::none) {
        const auto [at, found] = find(next == Part::open ? open_ : completed_, control);
        if (!found)
            insertInto(next, at, std::move(kept));
    }
}

void GoogleTaskRows::stateChanged()
{
    if (tasks_.showCompleted() != expanded_) {
        if (completed_.empty()) {
            expanded_ = !expanded_;
        } else if (!expanded_) {
            beginInsertRows({}, completedRow(0), completedRow(completed_.size() - 1));
            expanded_ = true;
            endInsertRows();
            groupChanged();
        } else {
            beginRemoveRows({}, completedRow(0), completedRow(completed_.size() - 1));
            expanded_ = false;
            endRemoveRows();
            groupChanged();
        }
    }
    setProgress(progressText(tasks_.showsProgressRow(), moreTasks), rowCount() - progressRows());
}

// ---- the chooser's rows ----

GoogleTaskListRows::GoogleTaskListRows(GoogleTaskListsStore& lists, QObject* parent)
    : GoogleProgressRows(parent), lists_(lists)
{
    connect(&lists_, &RowsNotifier::rowsChanged, this,
            [this](const std::vector<RowChange>& changes) { applyRowChanges(changes); });
    connect(&lists_, &ChangeNotifier::changed, this, &GoogleTaskListRows::stateChanged);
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
        rows_.clear();
        selected_ = lists_.selectedList();
        resetProgress(progressText(lists_.showsProgressRow(), moreLists));
    }
    // The rows from the change on are numbered anew; a page only ever adds rows at the end.
    const int from = change.kind == RowChange::Kind::reset ? 0 : int(change.first);
    for (int i = from; i < followedCount(); ++i)
        rows_.insert(lists[size_t(i)].id, i);
}

void GoogleTaskListRows::redraw(const std::optional<QString>& id)
{
    if (const int row = id ? rows_.value(*id, -1) : -1; row >= 0)
        emit dataChanged(index(row), index(row));
}

void GoogleTaskListRows::stateChanged()
{
    if (lists_.selectedList() != selected_) {
        const auto before = selected_;
        selected_ = lists_.selectedList();
        redraw(before);
        redraw(selected_);
    }
    setProgress(progressText(lists_.showsProgressRow(), moreLists), followedCount());
}

// ---- painting ----

QSize GoogleTaskRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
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

void GoogleTaskRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    const QRect r = option.rect;
    if (option.state & QStyle::State_HasFocus)
        painter->fillRect(r, option.palette.color(QPalette::Highlight).lighter(170));
    const int width = r.width() - 2 * inset;
    const auto k = Kind(index.data(GoogleTaskRows::kindRole).toInt());
    const QString text = index.data(Qt::DisplayRole).toString();

    if (k == Kind::progress) {
        GoogleListRows::drawProgress(*painter, r.adjusted(inset, 0, -inset, 0), text);
        painter->restore();
        return;
    }
    if (k == Kind::list) {
        // The list's title, and a checkmark at the trailing edge of the chosen one.
        const QRect line = r.adjusted(inset, padding, -inset, -padding);
        const bool chosen = index.data(GoogleTaskRows::selectedRole).toBool();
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
        painter->restore();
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
        painter->restore();
        return;
    }

    const bool done = index.data(GoogleTaskRows::completedRole).toBool();
    int y = r.top() + padding;
    const int line = firstLineHeight();
    const QRectF mark(r.left() + inset, y + (line - markSide()) / 2.0, markSide(), markSide());
    SystemSymbol::paint(*painter, mark, done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                        done ? blue() : secondary(), markPoints());
    const int textX = r.left() + inset + markSide() + spacing + 2;
    const QFont title = titleFont(done);
    const QFontMetrics titleMetrics(title);
    painter->setFont(title);
    painter->setPen(option.palette.color(QPalette::Text));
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
        painter->drawText(QRect(r.left() + inset, y, width, height), Qt::AlignLeft | Qt::TextSingleLine,
                          QStringLiteral("Change unconfirmed · Check status"));
    }
    painter->restore();
}

} // namespace tessary
