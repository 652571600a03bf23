#include "Tessary/features/worktools/MondayScreens.h"

#include "Tessary/features/worktools/ui/MondayViews.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <utility>

namespace tessary {

// ---- boards ----

MondayBoardsScreen::MondayBoardsScreen(WorkToolsSession& session)
    : WorkToolScreen(session), store_(new NativeMondayBoardsStore(session.monday(), this))
{
}

MiniAppPage* MondayBoardsScreen::page(WorkToolsSession& session)
{
    return pageOf<NativeMondayView>(new MondayBoardsScreen(session));
}

QString MondayBoardsScreen::readKey() const
{
    return NativeMondayBoardsStore::requestKey(session().tokenText(), query_);
}

void MondayBoardsScreen::read(bool, CancellationToken cancel)
{
    load(false, std::move(cancel));
}

void MondayBoardsScreen::load(bool more, CancellationToken cancel)
{
    if (const auto token = session().token())
        store_->load(*token, query_, more, std::move(cancel));
}

void MondayBoardsScreen::search(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    emit changed();
    runKeyed();
}

void MondayBoardsScreen::more(CancellationToken cancel)
{
    load(true, std::move(cancel));
}

void MondayBoardsScreen::accountReset()
{
    store_->reset();
    query_.clear();
}

void MondayBoardsScreen::openBoard(int index)
{
    if (index < 0 || size_t(index) >= store_->boards().size())
        return;
    const QPointer<NativeMondayBoardsStore> store(store_);
    push(MondayBoardScreen::page(store_->boards()[size_t(index)], session(), [store] {
        if (store)
            store->loseAccess();
    }));
}

// ---- one board ----

MondayItemRowFields MondayItemRowFields::of(const NativeMondayItem& item)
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
            out.date = NativeMondayItem::display(field);
        }
    }
    return out;
}

MondayBoardScreen::MondayBoardScreen(NativeMondayBoard board, WorkToolsSession& session,
                                     std::function<void()> onAccessLost)
    : WorkToolScreen(session), board_(std::move(board)), onAccessLost_(std::move(onAccessLost)),
      store_(new NativeMondayBoardStore(session.monday(), this))
{
    connect(store_, &ChangeNotifier::changed, this,
            [this] { accessLost_.update(store_->accessRevoked(), onAccessLost_); });
}

MiniAppPage* MondayBoardScreen::page(NativeMondayBoard board, WorkToolsSession& session,
                                     std::function<void()> onAccessLost)
{
    return pageOf<NativeMondayBoardView>(new MondayBoardScreen(std::move(board), session, std::move(onAccessLost)));
}

std::vector<std::pair<QString, QString>> MondayBoardScreen::statusChoices() const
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

void MondayBoardScreen::search(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    runKeyed();
}

void MondayBoardScreen::setStatus(const QString& status)
{
    if (status == status_)
        return;
    status_ = status;
    emit changed();
    runKeyed();
}

QString MondayBoardScreen::readKey() const
{
    return NativeMondayBoardStore::requestKey(session().tokenText(), board_.id, query_, status_);
}

void MondayBoardScreen::read(bool, CancellationToken cancel)
{
    load(false, std::move(cancel));
}

void MondayBoardScreen::load(bool more, CancellationToken cancel)
{
    if (const auto token = session().token())
        store_->load(board_.id, *token, query_, status_, more, std::move(cancel));
}

void MondayBoardScreen::more(CancellationToken cancel)
{
    load(true, std::move(cancel));
}

void MondayBoardScreen::accountReset()
{
    store_->reset();
    query_.clear();
    status_.clear();
}

void MondayBoardScreen::openItem(int index)
{
    if (index < 0 || size_t(index) >= store_->items().size())
        return;
    const QPointer<MondayBoardScreen> self(this);
    push(MondayItemScreen::page(board_.id, store_->items()[size_t(index)].id, session(), [self] {
        if (self)
            self->loseAccessFromItem();
    }));
}

void MondayBoardScreen::loseAccessFromItem()
{
    store_->loseAccess();
    if (onAccessLost_)
        onAccessLost_();
}

// ---- one item ----

MondayItemScreen::MondayItemScreen(QString boardID, QString itemID, WorkToolsSession& session,
                                   std::function<void()> onAccessLost)
    : WorkToolEntryScreen(session), onAccessLost_(std::move(onAccessLost)),
      store_(new MondayItemStore(session.monday(), std::move(boardID), std::move(itemID), this))
{
    connect(store_, &ChangeNotifier::changed, this, [this] {
        accessLost_.update(store_->accessRevoked(), onAccessLost_);
        emit changed();
    });
}

void MondayItemScreen::accountReset()
{
    store_->reset();
}

MiniAppPage* MondayItemScreen::page(QString boardID, QString itemID, WorkToolsSession& session,
                                    std::function<void()> onAccessLost)
{
    return pageOf<NativeMondayItemView>(
        new MondayItemScreen(std::move(boardID), std::move(itemID), session, std::move(onAccessLost)));
}

std::optional<QUrl> MondayItemScreen::openAddress() const
{
    const NativeMondayItem* shown = store_->item();
    return shown ? safeProviderURL(shown->url) : std::nullopt;
}

void MondayItemScreen::ask()
{
    if (const NativeMondayItem* shown = store_->item())
        session().ask(shown->handoff(store_->boardID()));
}

void MondayItemScreen::openInMonday()
{
    if (const auto address = openAddress())
        session().open(*address);
}

void MondayItemScreen::startLoad(const QString& token, CancellationToken cancel)
{
    store_->load(token, std::move(cancel));
}

} // namespace tessary
