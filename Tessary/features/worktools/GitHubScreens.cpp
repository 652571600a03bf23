/*
 * Connects the GitHub pages to their stores: user input becomes filter changes, store reads or a
 * push of the next page. The home screen leads to a collection or straight to a repository, and a
 * collection leads to one entry. Each list screen builds its readKey from the same values that
 * loadFor sends, and the two must stay in step for the key to describe the request. A pushed page
 * gets a callback made from the pushing screen's revokeAccess, so that lost access can be reported
 * back to the list it came from.
 */
#include "Tessary/features/worktools/GitHubScreens.h"

#include "Tessary/features/worktools/ui/GitHubViews.h"

#include <utility>

namespace tessary {

namespace {

// Used by both readKey and loadFor of the home screen, so key and request cannot drift apart. They
// equal the starting scope and state of GitHubCollectionScreen, so a freshly opened repositories
// collection has the same request key as the home list.
const QString involved = QStringLiteral("involved");
const QString open = QStringLiteral("open");

} // namespace

// ---- home ----

GitHubHomeScreen::GitHubHomeScreen(WorkToolsSession& session) : WorkToolListScreen(session, {}, session.github()) { }

// The signal comes after the base class has done its reset, so listeners do not read the state
// from before it.
void GitHubHomeScreen::accountReset()
{
    WorkToolListScreen::accountReset();
    emit changed();
}

MiniAppPage* GitHubHomeScreen::page(WorkToolsSession& session)
{
    return pageOf<NativeGitHubView>(new GitHubHomeScreen(session));
}

QString GitHubHomeScreen::readKey() const
{
    return NativeGitHubCollectionStore::requestKey(session().tokenText(), NativeGitHubKind::repositories, involved,
                                                   open);
}

void GitHubHomeScreen::loadFor(const QString& token, bool more, bool skipIfLoaded, CancellationToken cancel)
{
    store_->load(NativeGitHubKind::repositories, involved, open, token, more, skipIfLoaded, std::move(cancel));
}

void GitHubHomeScreen::more()
{
    load(true, false);
}

// The query is part of neither readKey nor loadFor, so typing changes what is shown but not what
// is requested.
void GitHubHomeScreen::setQuery(const QString& query)
{
    assign(query_, query);
}

void GitHubHomeScreen::openCollection(NativeGitHubKind kind)
{
    push(GitHubCollectionScreen::page(kind, session(), passAccessLost(&NativeGitHubCollectionStore::revokeAccess)));
}

// Two things can be missing: the row, when the index no longer matches the list, and a reference
// for that row. In both cases nothing is pushed.
void GitHubHomeScreen::openRepository(int index)
{
    const auto* row = rowAt(store_->items(), index);
    const auto reference = row ? row->reference(NativeGitHubKind::repositories) : std::nullopt;
    if (reference)
        push(GitHubItemScreen::page(*reference, session(), passAccessLost(&NativeGitHubCollectionStore::revokeAccess)));
}

// ---- collection ----

GitHubCollectionScreen::GitHubCollectionScreen(NativeGitHubKind kind, WorkToolsSession& session,
                                               std::function<void()> onAccessLost)
    : WorkToolListScreen(session, std::move(onAccessLost), session.github()), kind_(kind)
{
}

void GitHubCollectionScreen::accountReset()
{
    WorkToolListScreen::accountReset();
    emit changed();
}

MiniAppPage* GitHubCollectionScreen::page(NativeGitHubKind kind, WorkToolsSession& session,
                                          std::function<void()> onAccessLost)
{
    return pageOf<NativeGitHubCollectionView>(new GitHubCollectionScreen(kind, session, std::move(onAccessLost)));
}

// Scope and state belong to the request key, so they go through refilter; the query below does not
// and is merely assigned.
void GitHubCollectionScreen::setScope(const QString& scope)
{
    refilter(scope_, scope);
}

void GitHubCollectionScreen::setState(const QString& state)
{
    refilter(state_, state);
}

void GitHubCollectionScreen::setQuery(const QString& query)
{
    assign(query_, query);
}

void GitHubCollectionScreen::loadFor(const QString& token, bool more, bool skipIfLoaded, CancellationToken cancel)
{
    store_->load(kind_, scope_, state_, token, more, skipIfLoaded, std::move(cancel));
}

void GitHubCollectionScreen::more()
{
    load(true, false);
}

QString GitHubCollectionScreen::readKey() const
{
    return NativeGitHubCollectionStore::requestKey(session().tokenText(), kind_, scope_, state_);
}

void GitHubCollectionScreen::openItem(int index)
{
    // The row is turned into a reference by this screen's own kind_, where the home screen always
    // uses repositories. An index without a row, or a row without a reference, opens nothing.
    const auto* row = rowAt(store_->items(), index);
    const auto reference = row ? row->reference(kind_) : std::nullopt;
    if (reference)
        push(GitHubItemScreen::page(*reference, session(), passAccessLost(&NativeGitHubCollectionStore::revokeAccess)));
}

// ---- one entry ----

GitHubItemScreen::GitHubItemScreen(NativeGitHubReference reference, WorkToolsSession& session,
                                   std::function<void()> onAccessLost)
    : WorkToolEntryScreenOf(session, std::move(onAccessLost), session.github(), std::move(reference))
{
}

MiniAppPage* GitHubItemScreen::page(NativeGitHubReference reference, WorkToolsSession& session,
                                    std::function<void()> onAccessLost)
{
    return pageOf<NativeGitHubDetailView>(new GitHubItemScreen(std::move(reference), session, std::move(onAccessLost)));
}

// The handoff is built from the reference, not from the loaded entry, so this does not wait for a
// read to finish. Without a handoff nothing is asked.
void GitHubItemScreen::ask()
{
    if (const auto handoff = reference().handoff())
        session().ask(*handoff);
}

void GitHubItemScreen::openInGitHub()
{
    if (const auto url = reference().url())
        session().open(*url);
}

// The store already holds the reference given at construction, so a read needs only the token and
// the means to cancel it.
void GitHubItemScreen::startLoad(const QString& token, CancellationToken cancel)
{
    store_->load(token, std::move(cancel));
}

} // namespace tessary
