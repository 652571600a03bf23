/*
 * Lists the places a share can go and writes the user's pick into the ShareModel. ShareChatRows
 * presents the model as a flat Qt list: two fixed rows, the chats, then a loading or retry row at
 * the end. The model's signals carry no details, so the class keeps a snapshot of what the view
 * was last told and compares it with the model to find the rows to announce. Rows are painted from
 * the item roles alone. ShareChatPicker turns a click into a new destination and done(), or into
 * retry(), which the sheet answers by loading again.
 */
#include "TessaryShare/sheet/ShareChatPicker.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

namespace {

constexpr int rowHeight = 48;
// Also the offset between a row and its index in chats(): the first chat is row 2.
constexpr int fixedRows = 2; // the main chat and a new side chat

} // namespace

ShareChatRows::ShareChatRows(ShareModel* model, QObject* parent) : QAbstractListModel(parent), model_(model)
{
    // The snapshot starts equal to the model, so the first changed signal announces only real
    // differences.
    shown_ = model_->destination();
    tail_loading_ = model_->loadingChats();
    tail_retry_ = model_->chatError();
    unconfirmed_ = model_->newChatUnconfirmed();
    indexChats();
    connect(model_, &ShareModel::chatsChanged, this, &ShareChatRows::reset);
    connect(model_, &ShareModel::changed, this, &ShareChatRows::selectionMoved);
}

int ShareChatRows::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The tail is counted from the snapshot, not from the model's live flags, because Qt requires
    // the count to change between the begin and end calls. Three chats while loading give 2 + 3 +
    // 1 = 6 rows.
    return fixedRows + int(model_->chats().size()) + (tail_loading_ ? 1 : 0) + (tail_retry_ ? 1 : 0);
}

// Expects a row below rowCount(): anything past the chats that is not the loading row is reported
// as retry. With three chats and loading on, rows 2 to 4 are chats and row 5 is the loading row.
ShareChatRows::Kind ShareChatRows::kind(int row) const
{
    if (row == 0)
        return Kind::main;
    if (row == 1)
        return Kind::newChat;
    const int chats = int(model_->chats().size());
    if (row < fixedRows + chats)
        return Kind::chat;
    if (tail_loading_ && row == fixedRows + chats)
        return Kind::loading;
    return Kind::retry;
}

// Empty for the loading and retry rows, which name no place to send to.
std::optional<ShareModel::Destination> ShareChatRows::destination(int row) const
{
    switch (kind(row)) {
    case Kind::main: return ShareModel::Destination::mainChat();
    case Kind::newChat: return ShareModel::Destination::newChat();
    case Kind::chat: {
        const ConversationChat& chat = model_->chats()[size_t(row - fixedRows)];
        return ShareModel::Destination::existing(chat.id, chat.title);
    }
    case Kind::loading:
    case Kind::retry: break;
    }
    return std::nullopt;
}

bool ShareChatRows::selected(int row) const
{
    // A chat row is selected by its id; its title is not compared.
    const ShareModel::Destination& d = model_->destination();
    switch (kind(row)) {
    case Kind::main: return d.kind == ShareModel::Destination::Kind::main;
    case Kind::newChat: return d.kind == ShareModel::Destination::Kind::newChat;
    case Kind::chat:
        return d.kind == ShareModel::Destination::Kind::existing && model_->chats()[size_t(row - fixedRows)].id == d.id;
    case Kind::loading:
    case Kind::retry: break;
    }
    return false;
}

QVariant ShareChatRows::data(const QModelIndex& index, int role) const
{
    // Refuses rows past the end before kind() is asked, since kind() would call them retry and the
    // chat lookups rely on its answer.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (kind(row)) {
        case Kind::main: return QStringLiteral("Main chat");
        case Kind::newChat: return QStringLiteral("New side chat");
        case Kind::chat: return model_->chats()[size_t(row - fixedRows)].title;
        case Kind::loading: return QStringLiteral("Loading chats");
        case Kind::retry: return QStringLiteral("Retry loading chats");
        }
        return {};
    case Qt::CheckStateRole: return selected(row) ? Qt::Checked : Qt::Unchecked;
    case KindRole: return int(kind(row));
    case SelectedRole: return selected(row);
    default: return {};
    }
}

Qt::ItemFlags ShareChatRows::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The loading row cannot be chosen, nor can a new side chat while an earlier one is
    // unconfirmed. Both the dimmed painting and the check in choose() depend on these flags.
    if (kind(index.row()) == Kind::loading || (kind(index.row()) == Kind::newChat && model_->newChatUnconfirmed()))
        return Qt::NoItemFlags;
    // Not selectable in Qt's sense: the checkmark follows the model's destination, so the view
    // needs no selection of its own.
    return Qt::ItemIsEnabled;
}

// For a replaced chat list, where row by row changes are not known. The snapshot and the index are
// renewed inside the reset, so selectionMoved() finds nothing left to announce for the same state.
void ShareChatRows::reset()
{
    beginResetModel();
    shown_ = model_->destination();
    tail_loading_ = model_->loadingChats();
    tail_retry_ = model_->chatError();
    unconfirmed_ = model_->newChatUnconfirmed();
    indexChats();
    endResetModel();
}

// Maps each chat's id to its row, so a change of selection needs no search through the list. It
// must run again whenever the chats are replaced. A repeated id keeps its last row.
void ShareChatRows::indexChats()
{
    rowOfChat_.clear();
    const auto& chats = model_->chats();
    rowOfChat_.reserve(qsizetype(chats.size()));
    for (size_t i = 0; i < chats.size(); ++i)
        rowOfChat_.insert(chats[i].id, fixedRows + int(i));
}

// Each change of the model costs the rows it touches: the old and the new selection, the new-chat
// row and the row at the end. The list itself only changes when it loads again.
void ShareChatRows::selectionMoved()
{
    const int chats = int(model_->chats().size());
    const auto rowOf = [&](const ShareModel::Destination& d) -> int {
        switch (d.kind) {
        case ShareModel::Destination::Kind::main: return 0;
        case ShareModel::Destination::Kind::newChat: return 1;
        case ShareModel::Destination::Kind::existing: break;
        }
        // A chat that is not in the list gives -1, which the loop below skips.
        return rowOfChat_.value(d.id, -1);
    };
    // The old row is looked up before shown_ is overwritten. Going from the main chat to the
    // fourth chat announces row 0, to clear its checkmark, and row 5, to draw the new one.
    if (!(model_->destination() == shown_)) {
        const int before = rowOf(shown_);
        shown_ = model_->destination();
        const int after = rowOf(shown_);
        for (const int row : {before, after})
            if (row >= 0)
                emit dataChanged(index(row), index(row));
    }
    // The text of the row stays the same, but its flags change, so it must be announced to be
    // dimmed or restored.
    if (model_->newChatUnconfirmed() != unconfirmed_) {
        unconfirmed_ = model_->newChatUnconfirmed();
        emit dataChanged(index(1), index(1));
    }
    const int tail = fixedRows + chats;
    const bool loading = model_->loadingChats();
    const bool retry = model_->chatError();
    // The tail is removed and inserted again instead of resetting the list, so the rows above it
    // are left alone. When loading fails with three chats listed, row 5 goes as the loading row
    // and comes back as retry.
    if (tail_loading_ != loading || tail_retry_ != retry) {
        const int shownTail = (tail_loading_ ? 1 : 0) + (tail_retry_ ? 1 : 0);
        if (shownTail > 0) {
            beginRemoveRows({}, tail, tail + shownTail - 1);
            // Cleared between the begin and end calls, so that rowCount() already agrees with the
            // removal when the view asks; the insertion below follows the same rule.
            tail_loading_ = tail_retry_ = false;
            endRemoveRows();
        }
        const int next = (loading ? 1 : 0) + (retry ? 1 : 0);
        if (next > 0) {
            beginInsertRows({}, tail, tail + next - 1);
            tail_loading_ = loading;
            tail_retry_ = retry;
            endInsertRows();
        }
    }
}

namespace {

void paintChatRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto kind = ShareChatRows::Kind(index.data(ShareChatRows::KindRole).toInt());
    const QRectF row = QRectF(option.rect).adjusted(Metrics::contentPadding, 0, -Metrics::contentPadding, 0);
    if (kind == ShareChatRows::Kind::loading) {
        ProgressSpinner::paint(*painter, QRectF(row.center() - QPointF(10, 10), QSizeF(20, 20)),
                               Palette::secondaryText().current(), 0);
        return;
    }
    // The opacity fades both the text and the checkmark of a disabled row. It is set back to 1
    // further down, so the separator looks the same under each row.
    const bool enabled = index.flags() & Qt::ItemIsEnabled;
    painter->setOpacity(enabled ? 1.0 : Metrics::disabledOpacity);
    painter->setFont(MiniDesignText::font(TextStyle::body));
    painter->setPen(kind == ShareChatRows::Kind::retry ? Palette::accent().current()
                                                       : Palette::primaryText().current());
    // Keeps 32 free on the right, 20 for the checkmark and a gap of 12, whether the row is
    // selected or not, so the text is elided at the same place either way.
    const QRectF text = row.adjusted(0, 0, -32, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, int(text.width())));
    if (index.data(ShareChatRows::SelectedRole).toBool())
        SystemSymbol::paint(*painter, QRectF(row.right() - 20, row.center().y() - 10, 20, 20),
                            QStringLiteral("checkmark"), Palette::accent().current(), 15, true);
    painter->setOpacity(1);
    painter->setPen(QPen(Palette::separator().current(), 0.5));
    // QRect::bottom() is the last pixel row inside the rectangle, so adding 0.5 centres the line
    // on it: a row from y = 48 with height 48 has its bottom at 95 and the line at 95.5.
    painter->drawLine(QPointF(row.left(), option.rect.bottom() + 0.5),
                      QPointF(row.right(), option.rect.bottom() + 0.5));
}

QSize chatRowSize(const QStyleOptionViewItem&, const QModelIndex&)
{
    return QSize(0, rowHeight);
}

} // namespace

ShareChatPicker::ShareChatPicker(ShareModel* model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("share.chats"));
    auto* layout = flatColumn(this, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(Metrics::contentPadding, 8, Metrics::contentPadding, 8);
    auto* title = new MiniDesignLabel(QStringLiteral("Chats"), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                      Palette::primaryText(), this);
    auto* done =
        new KitTextButton(QStringLiteral("Done"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), 44, 0, this);
    done->setObjectName(QStringLiteral("share.chats.done"));
    // Balances the Done button on the right with equal space on the left, which keeps the title in
    // the middle of the bar.
    bar->addSpacing(done->sizeHint().width());
    bar->addStretch();
    bar->addWidget(title);
    bar->addStretch();
    bar->addWidget(done);
    layout->addLayout(bar);
    rows_ = new ShareChatRows(model_, this);
    list_ = new PaintedListView(this);
    list_->setObjectName(QStringLiteral("share.chats.list"));
    list_->setAccessibleName(QStringLiteral("Chats"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setItemDelegate(new KitRowPainter(chatRowSize, paintChatRow, list_));
    list_->setModel(rows_);
    layout->addWidget(list_, 1);
    // Done closes the picker without touching the destination.
    connect(done, &QAbstractButton::clicked, this, &ShareChatPicker::done);
    connect(list_, &PaintedListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) { choose(index.row()); });
}

// Clicks and activations both end here, so the row is checked here once for range and for being
// enabled.
void ShareChatPicker::choose(int row)
{
    if (row < 0 || row >= rows_->rowCount() || !(rows_->flags(rows_->index(row)) & Qt::ItemIsEnabled))
        return;
    // Retry leaves the picker open, so the user sees the list load again.
    if (rows_->kind(row) == ShareChatRows::Kind::retry) {
        emit retry();
        return;
    }
    if (const auto destination = rows_->destination(row)) {
        // The destination is set before done() is emitted, so the sheet returns to its page with
        // the choice already in the model.
        model_->setDestination(*destination);
        emit done();
    }
}

} // namespace tessary
