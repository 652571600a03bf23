#include "Tessary/features/worktools/ui/MondayViews.h"

#include "Tessary/features/worktools/WorkToolsSession.h"
#include "Tessary/features/worktools/WorkToolsStyle.h"
#include "Tessary/features/worktools/ui/WorkToolList.h"
#include "Tessary/features/worktools/ui/WorkToolReader.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "TessaryCore/worktools/WorkToolRules.h"
#include "Tessary/ui/kit/MiniAppIcon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace tessary {

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// ---- boards ----

MondayBoardsView::MondayBoardsView(WorkToolsSession& session, QWidget* parent)
    : WorkToolPage(parent), session_(session), store_(new MondayBoardsStore(session.monday(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_ = submitSearchField(tr("Find a board"), this, [this](const QString& query) {
        if (query == query_)
            return;
        query_ = query;
        render();
        runKeyed();
    });
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 8, 20, 8);
    header->setSpacing(10);
    header->addWidget(new MiniAppIcon(QStringLiteral("monday"), 26, QStringLiteral("monday"), this));
    header->addWidget(plainLabel(tr("Your connected workspace"), this), 1);
    layout->addWidget(searchRow(search_));
    layout->addLayout(header);
    list_ = new WorkToolList(this);
    list_->setAccessibleName(tr("Boards"));
    layout->addWidget(list_, 1);
    blocks_ = new WorkToolBlocks(
        {tr("Loading Monday"), tr("Couldn’t load"), tr("Try again"), QStringLiteral("rectangle.3.group"),
         tr("No boards on this page"), tr("Try another board name.")},
        [this] { refresh(); }, this);
    layout->addWidget(blocks_);
    connect(store_, &ChangeNotifier::changed, this, &MondayBoardsView::render);
    connect(list_, &WorkToolList::rowActivated, this, &MondayBoardsView::openBoard);
    connect(list_, &WorkToolList::pagingShown, this,
            [this] { load(true, pageToken(store_->cursor().value_or(QString()))); });
    connect(&session_, &WorkToolsSession::tokenChanged, this, &MondayBoardsView::tokenChanged);
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, &MondayBoardsView::refresh);
    render();
}

QString MondayBoardsView::readKey() const
{
    return MondayBoardsStore::requestKey(session_.tokenText(), query_);
}

void MondayBoardsView::load(bool more, CancellationToken cancel)
{
    const auto token = session_.token();
    if (!token)
        return;
    store_->load(*token, query_, more, std::move(cancel));
}

void MondayBoardsView::read(bool again, CancellationToken cancel)
{
    if (again || store_->loadedKey() != readKey())
        load(false, std::move(cancel));
}

void MondayBoardsView::tokenChanged()
{
    store_->reset();
    search_->clear();
    query_.clear();
    runKeyed();
}

void MondayBoardsView::render()
{
    const auto& boards = store_->boards();
    std::vector<WorkToolRow> rows;
    rows.reserve(boards.size() + 2);
    rows.push_back(
        {.kind = WorkToolRow::Kind::header, .title = query_.isEmpty() ? tr("Your boards") : tr("Board search")});
    const QColor accent = WorkToolsStyle::mondayAccent().current();
    for (size_t i = 0; i < boards.size(); ++i) {
        WorkToolRow row{.kind = WorkToolRow::Kind::card,
                        .title = boards[i].name,
                        .symbol = QStringLiteral("rectangle.3.group"),
                        .tint = accent,
                        .accessibleText = boards[i].name,
                        .tag = int(i)};
        if (boards[i].description && !boards[i].description->isEmpty())
            row.lines << *boards[i].description;
        row.lines << tr("Open board");
        rows.push_back(std::move(row));
    }
    if (store_->cursor() && !store_->error())
        rows.push_back({.kind = WorkToolRow::Kind::paging, .title = tr("Loading more boards…")});
    list_->setRows(std::move(rows));
    const bool loading = store_->loading();
    blocks_->showForList(loading, boards.empty(), store_->error());

    const bool current = store_->loadedKey() == readKey();
    std::optional<MiniAppLoadVisit::Outcome> outcome;
    if (!loading) {
        if (store_->error())
            outcome = current ? MiniAppLoadVisit::Outcome::partial : MiniAppLoadVisit::Outcome::error;
        else if (current)
            outcome = boards.empty() ? MiniAppLoadVisit::Outcome::empty : MiniAppLoadVisit::Outcome::ready;
    }
    outcome_.report(this, outcome);
}

void MondayBoardsView::openBoard(int index)
{
    if (index < 0 || size_t(index) >= store_->boards().size())
        return;
    WorkToolStack* stack = WorkToolStack::of(this);
    if (!stack)
        return;
    QPointer<MondayBoardsStore> store(store_);
    stack->push(new MondayBoardView(store_->boards()[size_t(index)], session_, [store] {
        if (store)
            store->loseAccess();
    }));
}

// ---- one board ----

MondayItemRowFields MondayItemRowFields::of(const MondayItem& item)
{
    MondayItemRowFields out;
    bool status = false;
    bool people = false;
    for (const auto& field : item.fields) {
        if (!status && field.type == u"status") {
            status = true;
            out.status = field.text;
        } else if (!people && field.type == u"people") {
            people = true;
            out.people = field.text;
        } else if (!out.date && field.type == u"date") {
            out.date = MondayItem::display(field);
        }
    }
    return out;
}

MondayBoardView::MondayBoardView(MondayBoard board, WorkToolsSession& session, std::function<void()> onAccessLost,
                                 QWidget* parent)
    : WorkToolPage(parent), board_(std::move(board)), session_(session), onAccessLost_(std::move(onAccessLost)),
      store_(new MondayBoardStore(session.monday(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_ = submitSearchField(tr("Search item names"), this, [this](const QString& query) {
        if (query == query_)
            return;
        query_ = query;
        runKeyed();
    });
    layout->addWidget(searchRow(search_));
    auto* filter = new QWidget(this);
    auto* filterLayout = new QVBoxLayout(filter);
    filterLayout->setContentsMargins(20, 8, 20, 8);
    description_ = plainLabel(QString(), filter);
    filterLayout->addWidget(description_);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(plainLabel(tr("Status"), filter));
    picker_ = new QComboBox(filter);
    picker_->setAccessibleName(tr("Status"));
    pickerRow->addWidget(picker_, 1);
    filterLayout->addLayout(pickerRow);
    layout->addWidget(filter);
    list_ = new WorkToolList(this);
    list_->setAccessibleName(tr("Items"));
    layout->addWidget(list_, 1);
    blocks_ = new WorkToolBlocks(
        {tr("Loading Monday"), tr("Couldn’t load"), tr("Try again"), QStringLiteral("line.3.horizontal.decrease"),
         tr("No matching items"), tr("Try another item name or status.")},
        [this] { refresh(); }, this);
    layout->addWidget(blocks_);
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!syncingPicker_ && index >= 0)
            setStatus(picker_->itemData(index).toString());
    });
    connect(store_, &ChangeNotifier::changed, this, &MondayBoardView::render);
    connect(list_, &WorkToolList::rowActivated, this, &MondayBoardView::openItem);
    connect(list_, &WorkToolList::pagingShown, this,
            [this] { load(true, pageToken(store_->cursor().value_or(QString()))); });
    connect(&session_, &WorkToolsSession::tokenChanged, this, &MondayBoardView::tokenChanged);
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, &MondayBoardView::refresh);
    render();
}

std::vector<std::pair<QString, QString>> MondayBoardView::statusChoices() const
{
    std::vector<std::pair<QString, QString>> choices{{tr("All statuses"), QString()}};
    bool listed = status_.isEmpty();
    for (const QString& label : store_->statuses()) {
        choices.emplace_back(label, label);
        listed = listed || label == status_;
    }
    if (!listed)
        choices.emplace_back(status_, status_);
    return choices;
}

void MondayBoardView::setStatus(const QString& status)
{
    if (status == status_)
        return;
    status_ = status;
    render();
    runKeyed();
}

void MondayBoardView::load(bool more, CancellationToken cancel)
{
    const auto token = session_.token();
    if (!token)
        return;
    store_->load(board_.id, *token, query_, status_, more, std::move(cancel));
}

QString MondayBoardView::readKey() const
{
    return MondayBoardStore::requestKey(session_.tokenText(), board_.id, query_, status_);
}

void MondayBoardView::read(bool again, CancellationToken cancel)
{
    if (again || store_->loadedKey() != readKey())
        load(false, std::move(cancel));
}

void MondayBoardView::tokenChanged()
{
    store_->reset();
    search_->clear();
    query_.clear();
    status_.clear();
    render();
    runKeyed();
}

void MondayBoardView::render()
{
    const auto& board = store_->board();
    description_->setText(board && board->description ? *board->description : QString());
    description_->setVisible(!description_->text().isEmpty());

    const auto choices = statusChoices();
    syncingPicker_ = true;
    picker_->clear();
    for (const auto& [label, value] : choices) {
        picker_->addItem(label, value);
        if (value == status_)
            picker_->setCurrentIndex(picker_->count() - 1);
    }
    syncingPicker_ = false;

    const auto& items = store_->items();
    std::vector<WorkToolRow> rows;
    rows.reserve(items.size() + 2);
    rows.push_back({.kind = WorkToolRow::Kind::header, .title = tr("Items")});
    for (size_t i = 0; i < items.size(); ++i) {
        const auto fields = MondayItemRowFields::of(items[i]);
        WorkToolRow row{.kind = WorkToolRow::Kind::entry, .title = items[i].name, .tag = int(i)};
        if (!fields.status.isEmpty()) {
            row.badge = fields.status;
            row.badgeColour = QColor(QStringLiteral("#AF52DE"));
        }
        if (!fields.people.isEmpty())
            row.lines << fields.people;
        if (fields.date)
            row.lines << *fields.date;
        row.accessibleText = items[i].name;
        rows.push_back(std::move(row));
    }
    if (store_->cursor() && !store_->error())
        rows.push_back({.kind = WorkToolRow::Kind::paging, .title = tr("Loading more items…")});
    list_->setRows(std::move(rows));
    const bool loading = store_->loading();
    blocks_->showForList(loading, items.empty(), store_->error());

    accessLost_.update(store_->accessRevoked(), onAccessLost_);
}

void MondayBoardView::openItem(int index)
{
    if (index < 0 || size_t(index) >= store_->items().size())
        return;
    if (WorkToolStack* stack = WorkToolStack::of(this)) {
        QPointer<MondayBoardView> self(this);
        stack->push(new MondayItemView(board_.id, store_->items()[size_t(index)].id, session_, [self] {
            if (self)
                self->loseAccessFromItem();
        }));
    }
}

void MondayBoardView::loseAccessFromItem()
{
    store_->loseAccess();
    if (onAccessLost_)
        onAccessLost_();
}

// ---- one item ----

MondayItemView::MondayItemView(QString boardID, QString itemID, WorkToolsSession& session,
                               std::function<void()> onAccessLost, QWidget* parent)
    : WorkToolDetailPage(session, parent), onAccessLost_(std::move(onAccessLost)),
      store_(new MondayItemStore(session.monday(), std::move(boardID), std::move(itemID), this))
{
    connect(&session_, &WorkToolsSession::tokenChanged, this, [this] {
        store_->reset();
        runKeyed();
    });
    connect(store_, &ChangeNotifier::changed, this, [this] {
        accessLost_.update(store_->accessRevoked(), onAccessLost_);
        render();
    });
    render();
}

std::optional<QUrl> MondayItemView::openAddress() const
{
    const MondayItem* shown = item();
    return shown ? safeProviderURL(shown->url) : std::nullopt;
}

void MondayItemView::ask()
{
    if (const MondayItem* shown = item())
        session_.ask(shown->handoff(store_->boardID()));
}

void MondayItemView::openInMonday()
{
    if (const auto address = openAddress())
        session_.open(*address);
}

void MondayItemView::startLoad(const QString& token, CancellationToken cancel)
{
    store_->load(token, std::move(cancel));
}

void MondayItemView::build(QVBoxLayout* column)
{
    if (const MondayItem* shown = item()) {
        QVBoxLayout* header = WorkToolReader::section(column, QString());
        WorkToolReader::text(header, store_->page()->board.name, true);
        WorkToolReader::text(header, shown->name, false, true, true);
        QVBoxLayout* details = WorkToolReader::section(column, tr("Details"));
        for (const auto& field : shown->fields)
            WorkToolReader::fact(details, field.label, MondayItem::display(field));
        if (shown->fields.empty())
            WorkToolReader::footnote(details, tr("No readable column values returned."));
        QVBoxLayout* actions = WorkToolReader::section(column, QString());
        WorkToolReader::askButton(actions, session_.appState(), [this] { ask(); });
        if (openAddress())
            actions->addWidget(new MiniDesignAction(tr("Open in Monday"), QStringLiteral("arrow.up.right"),
                                                    MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                                    [this] { openInMonday(); }));
    } else if (store_->loading()) {
        column->addWidget(new MiniDesignLoading(tr("Loading item"), 4));
    } else if (!store_->error()) {
        column->addWidget(new MiniDesignEmpty(QStringLiteral("rectangle.slash"), tr("Item unavailable"),
                                              tr("It may have moved, been removed, or require more access."),
                                              std::nullopt, emptyTitleFont()));
    }
    if (const auto& error = store_->error()) {
        column->addWidget(new MiniDesignNotice(tr("Couldn’t load"), *error, QStringLiteral("exclamationmark.circle")));
        column->addWidget(new MiniDesignAction(tr("Try again"), std::nullopt, MiniDesignActionKind::secondary, false,
                                               std::nullopt, std::nullopt, [this] { retry(); }));
    }
}

} // namespace tessary
