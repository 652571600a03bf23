/*
 * Drives the Monday pages from the list of boards through one board to one item. Both list screens
 * send their search text with the request, so it is part of readKey as well as of loadFor, and a
 * new search means a new read. The board screen adds a status filter to both. Each page passes the
 * next one the ids it needs, plus a callback made from its own store's loseAccess for the case
 * that access is lost further down.
 */
#include "Tessary/features/worktools/MondayScreens.h"

#include "Tessary/features/worktools/ui/MondayViews.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <utility>

namespace tessary {

// ---- boards ----

MondayBoardsScreen::MondayBoardsScreen(WorkToolsSession& session)
    : WorkToolListScreen(session, {}, session.monday()) { }

MiniAppPage* MondayBoardsScreen::page(WorkToolsSession& session)
{
    return pageOf<NativeMondayView>(new MondayBoardsScreen(session));
}

// The query belongs in the key because loadFor sends it: two searches under one token are two
// different reads.
QString MondayBoardsScreen::readKey() const
{
    return NativeMondayBoardsStore::requestKey(session().tokenText(), query_);
}

// Each read asks the backend: a search is answered there.
void MondayBoardsScreen::loadFor(const QString& token, bool more, bool, CancellationToken cancel)
{
    store_->load(token, query_, more, std::move(cancel));
}

void MondayBoardsScreen::search(const QString& query)
{
    refilter(query_, query);
}

void MondayBoardsScreen::more(CancellationToken cancel)
{
    load(true, false, std::move(cancel));
}

void MondayBoardsScreen::openBoard(int index)
{
    // An index without a row opens nothing. The board itself is passed on, since the next screen
    // keeps its own and takes the id for its requests from it.
    if (const auto* board = rowAt(store_->boards(), index))
        push(MondayBoardScreen::page(*board, session(), passAccessLost(&NativeMondayBoardsStore::loseAccess)));
}

// ---- one board ----

MondayItemRowFields MondayItemRowFields::of(const NativeMondayItem& item)
{
    MondayItemRowFields out;
    // Separate flags are needed because a field's text may be empty and still count as the first.
    // With status fields "" and then "Done", the row shows an empty status, not "Done".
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
            // Here the result itself is the flag: if display yields nothing for one date field,
            // the next date field is tried.
            out.date = NativeMondayItem::display(field);
        }
    }
    return out;
}

MondayBoardScreen::MondayBoardScreen(NativeMondayBoard board, WorkToolsSession& session,
                                     std::function<void()> onAccessLost)
    : WorkToolListScreen(session, std::move(onAccessLost), session.monday()), board_(std::move(board))
{
}

MiniAppPage* MondayBoardScreen::page(NativeMondayBoard board, WorkToolsSession& session,
                                     std::function<void()> onAccessLost)
{
    return pageOf<NativeMondayBoardView>(new MondayBoardScreen(std::move(board), session, std::move(onAccessLost)));
}

std::vector<std::pair<QString, QString>> MondayBoardScreen::statusChoices() const
{
    // The current filter must remain among the choices even if the store does not list it. With
    // statuses "Done" and "Stuck" and the filter "Working", the result is All statuses, Done,
    // Stuck, Working.
    std::vector<std::pair<QString, QString>> choices{{tr("All statuses"), QString()}};
    // An empty filter is already covered by the "All statuses" entry, so it counts as listed from
    // the start.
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
    // An unchanged query ends here, so repeating a search does not start another run.
    if (query == query_)
        return;
    query_ = query;
    runKeyed();
}

void MondayBoardScreen::setStatus(const QString& status)
{
    refilter(status_, status);
}

QString MondayBoardScreen::readKey() const
{
    // Covers the same four values that loadFor sends: token, board, query and status. A filter
    // added to one must be added to the other.
    return NativeMondayBoardStore::requestKey(session().tokenText(), board_.id, query_, status_);
}

void MondayBoardScreen::loadFor(const QString& token, bool more, bool, CancellationToken cancel)
{
    store_->load(board_.id, token, query_, status_, more, std::move(cancel));
}

void MondayBoardScreen::more(CancellationToken cancel)
{
    load(true, false, std::move(cancel));
}

void MondayBoardScreen::accountReset()
{
    WorkToolListScreen::accountReset();
    // The status names a label chosen under the old account; left in place, it would go on
    // filtering the next request. The board stays, as the screen is tied to it.
    status_.clear();
}

void MondayBoardScreen::openItem(int index)
{
    // The item is reached by two ids, its board's and its own; the next page reads it afresh
    // instead of receiving the row.
    if (const auto* item = rowAt(store_->items(), index))
        push(MondayItemScreen::page(board_.id, item->id, session(),
                                    passAccessLost(&NativeMondayBoardStore::loseAccess)));
}

// ---- one item ----

MondayItemScreen::MondayItemScreen(QString boardID, QString itemID, WorkToolsSession& session,
                                   std::function<void()> onAccessLost)
    : WorkToolEntryScreenOf(session, std::move(onAccessLost), session.monday(), std::move(boardID), std::move(itemID))
{
}

MiniAppPage* MondayItemScreen::page(QString boardID, QString itemID, WorkToolsSession& session,
                                    std::function<void()> onAccessLost)
{
    return pageOf<NativeMondayItemView>(
        new MondayItemScreen(std::move(boardID), std::move(itemID), session, std::move(onAccessLost)));
}

// Empty while no item is loaded, and also when safeProviderURL does not accept the item's address.
// openInMonday relies on this and then does nothing.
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
