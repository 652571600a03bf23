#include "Tessary/features/worktools/GitHubScreens.h"

#include "Tessary/features/worktools/ui/GitHubViews.h"

#include <utility>

namespace tessary {

namespace {

const QString involved = QStringLiteral("involved");
const QString open = QStringLiteral("open");

} // namespace

// ---- home ----

GitHubHomeScreen::GitHubHomeScreen(WorkToolsSession& session)
    : WorkToolScreen(session), store_(new NativeGitHubCollectionStore(session.github(), this))
{
}

void GitHubHomeScreen::accountReset()
{
    store_->reset();
    query_.clear();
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

void GitHubHomeScreen::read(bool again, CancellationToken cancel)
{
    load(false, !again, std::move(cancel));
}

void GitHubHomeScreen::load(bool more, bool skipIfLoaded, CancellationToken cancel)
{
    if (const auto token = session().token())
        store_->load(NativeGitHubKind::repositories, involved, open, *token, more, skipIfLoaded, std::move(cancel));
}

void GitHubHomeScreen::more()
{
    load(true, false);
}

void GitHubHomeScreen::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    emit changed();
}

void GitHubHomeScreen::openCollection(NativeGitHubKind kind)
{
    const QPointer<NativeGitHubCollectionStore> store(store_);
    push(GitHubCollectionScreen::page(kind, session(), [store] {
        if (store)
            store->revokeAccess();
    }));
}

void GitHubHomeScreen::openRepository(int index)
{
    if (index < 0 || size_t(index) >= store_->items().size())
        return;
    const auto reference = store_->items()[size_t(index)].reference(NativeGitHubKind::repositories);
    if (!reference)
        return;
    const QPointer<NativeGitHubCollectionStore> store(store_);
    push(GitHubItemScreen::page(*reference, session(), [store] {
        if (store)
            store->revokeAccess();
    }));
}

// ---- collection ----

GitHubCollectionScreen::GitHubCollectionScreen(NativeGitHubKind kind, WorkToolsSession& session,
                                               std::function<void()> onAccessLost)
    : WorkToolScreen(session), kind_(kind), onAccessLost_(std::move(onAccessLost)),
      store_(new NativeGitHubCollectionStore(session.github(), this))
{
    connect(store_, &ChangeNotifier::changed, this,
            [this] { accessLost_.update(store_->accessRevoked(), onAccessLost_); });
}

void GitHubCollectionScreen::accountReset()
{
    store_->reset();
    query_.clear();
    emit changed();
}

MiniAppPage* GitHubCollectionScreen::page(NativeGitHubKind kind, WorkToolsSession& session,
                                          std::function<void()> onAccessLost)
{
    return pageOf<NativeGitHubCollectionView>(new GitHubCollectionScreen(kind, session, std::move(onAccessLost)));
}

void GitHubCollectionScreen::setScope(const QString& scope)
{
    if (scope == scope_)
        return;
    scope_ = scope;
    emit changed();
    runKeyed();
}

void GitHubCollectionScreen::setState(const QString& state)
{
    if (state == state_)
        return;
    state_ = state;
    emit changed();
    runKeyed();
}

void GitHubCollectionScreen::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    emit changed();
}

void GitHubCollectionScreen::load(bool more, bool skipIfLoaded, CancellationToken cancel)
{
    if (const auto token = session().token())
        store_->load(kind_, scope_, state_, *token, more, skipIfLoaded, std::move(cancel));
}

void GitHubCollectionScreen::more()
{
    load(true, false);
}

QString GitHubCollectionScreen::readKey() const
{
    return NativeGitHubCollectionStore::requestKey(session().tokenText(), kind_, scope_, state_);
}

void GitHubCollectionScreen::read(bool again, CancellationToken cancel)
{
    load(false, !again, std::move(cancel));
}

void GitHubCollectionScreen::openItem(int index)
{
    if (index < 0 || size_t(index) >= store_->items().size())
        return;
    const auto reference = store_->items()[size_t(index)].reference(kind_);
    if (!reference)
        return;
    const QPointer<GitHubCollectionScreen> self(this);
    push(GitHubItemScreen::page(*reference, session(), [self] {
        if (!self)
            return;
        self->store_->revokeAccess();
        if (self->onAccessLost_)
            self->onAccessLost_();
    }));
}

// ---- one entry ----

GitHubItemScreen::GitHubItemScreen(NativeGitHubReference reference, WorkToolsSession& session,
                                   std::function<void()> onAccessLost)
    : WorkToolEntryScreen(session), onAccessLost_(std::move(onAccessLost)),
      store_(new GitHubItemStore(session.github(), std::move(reference), this))
{
    connect(store_, &ChangeNotifier::changed, this, [this] {
        accessLost_.update(store_->accessRevoked(), onAccessLost_);
        emit changed();
    });
}

void GitHubItemScreen::accountReset()
{
    store_->reset();
}

MiniAppPage* GitHubItemScreen::page(NativeGitHubReference reference, WorkToolsSession& session,
                                    std::function<void()> onAccessLost)
{
    return pageOf<NativeGitHubDetailView>(new GitHubItemScreen(std::move(reference), session, std::move(onAccessLost)));
}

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

void GitHubItemScreen::startLoad(const QString& token, CancellationToken cancel)
{
    store_->load(token, std::move(cancel));
}

} // namespace tessary
