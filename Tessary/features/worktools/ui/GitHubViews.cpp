#include "Tessary/features/worktools/ui/GitHubViews.h"

#include "Tessary/features/worktools/WorkToolsSession.h"
#include "Tessary/features/worktools/ui/WorkToolList.h"
#include "Tessary/features/worktools/ui/WorkToolReader.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace tessary {

namespace {

const QColor blue(QStringLiteral("#007AFF"));
const QColor green(QStringLiteral("#34C759"));
const QColor purple(QStringLiteral("#AF52DE"));
const QColor gray(QStringLiteral("#8E8E93"));

} // namespace

// ---- row ----

QString GitHubRow::subtitle(const GitHubItem& item, GitHubKind kind)
{
    if (kind == GitHubKind::repositories)
        return item.description ? *item.description : item.language ? *item.language : item.status();
    return item.repository.value_or(QString()) + QStringLiteral(" #") + QString::number(item.number.value_or(0))
           + QStringLiteral(" · ") + item.status();
}

QColor GitHubRow::tint(const GitHubItem& item, GitHubKind kind)
{
    if (kind == GitHubKind::repositories)
        return gray;
    return item.state == u"closed" ? purple : green;
}

WorkToolRow GitHubRow::row(const GitHubItem& item, GitHubKind kind, int tag)
{
    WorkToolRow row{.kind = WorkToolRow::Kind::entry,
                    .title = item.name(),
                    .symbol = GitHubKinds::symbol(kind),
                    .tint = tint(item, kind),
                    .accessibleText = item.name(),
                    .tag = tag};
    const QString sub = subtitle(item, kind);
    if (!sub.trimmed().isEmpty())
        row.lines << sub;
    return row;
}

// ---- home ----

GitHubHomeView::GitHubHomeView(WorkToolsSession& session, QWidget* parent)
    : WorkToolPage(parent), session_(session), store_(new GitHubCollectionStore(session.github(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_ = liveSearchField(tr("Find a loaded repository"), this, [this](const QString& text) {
        query_ = text;
        render();
    });
    layout->addWidget(searchRow(search_));
    list_ = new WorkToolList(this);
    layout->addWidget(list_, 1);
    blocks_ = new WorkToolBlocks(
        {tr("Loading repositories"), tr("Couldn’t load"), tr("Try again"), QStringLiteral("folder"),
         tr("No repositories returned"), tr("Repositories available to this connection appear here.")},
        [this] { refresh(); }, this);
    layout->addWidget(blocks_);
    connect(store_, &ChangeNotifier::changed, this, &GitHubHomeView::render);
    connect(list_, &WorkToolList::rowActivated, this, [this](int tag) {
        if (tag < 0)
            openCollection(GitHubKinds::allCases[size_t(-tag - 1)]);
        else
            openRepository(tag);
    });
    connect(list_, &WorkToolList::pagingShown, this, [this] { load(true, false); });
    connect(&session_, &WorkToolsSession::tokenChanged, this, [this] {
        store_->reset();
        search_->clear();
        runKeyed();
    });
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, &GitHubHomeView::refresh);
    render();
}

QString GitHubHomeView::readKey() const
{
    return GitHubCollectionStore::requestKey(session_.tokenText(), GitHubKind::repositories, QStringLiteral("involved"),
                                             QStringLiteral("open"));
}

void GitHubHomeView::load(bool more, bool skipIfLoaded, CancellationToken cancel)
{
    if (const auto token = session_.token())
        store_->load(GitHubKind::repositories, QStringLiteral("involved"), QStringLiteral("open"), *token, more,
                     skipIfLoaded, std::move(cancel));
}

void GitHubHomeView::read(bool again, CancellationToken cancel)
{
    load(false, !again, std::move(cancel));
}

void GitHubHomeView::render()
{
    std::vector<WorkToolRow> rows;
    rows.push_back({.kind = WorkToolRow::Kind::header, .title = tr("Your work")});
    const QColor tints[] = {blue, green, gray};
    for (size_t k = 0; k < GitHubKinds::allCases.size(); ++k) {
        const GitHubKind kind = GitHubKinds::allCases[k];
        rows.push_back({.kind = WorkToolRow::Kind::entry,
                        .title = GitHubKinds::title(kind),
                        .symbol = GitHubKinds::symbol(kind),
                        .tint = tints[k],
                        .accessibleText = GitHubKinds::title(kind),
                        .tag = -int(k) - 1});
    }
    rows.push_back({.kind = WorkToolRow::Kind::header, .title = tr("Repositories")});
    const auto& items = store_->items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (!query_.isEmpty() && !items[i].matches(query_))
            continue;
        if (!items[i].reference(GitHubKind::repositories))
            continue;
        rows.push_back(GitHubRow::row(items[i], GitHubKind::repositories, int(i)));
    }
    if (!query_.isEmpty())
        rows.push_back({.kind = WorkToolRow::Kind::note, .title = tr("Search covers loaded repositories.")});
    if (store_->hasMore() && !store_->error())
        rows.push_back({.kind = WorkToolRow::Kind::paging, .title = tr("Loading more items")});
    list_->setRows(std::move(rows));
    const bool loading = store_->loading();
    blocks_->showForList(loading, items.empty(), store_->error());

    const bool current = store_->loadedKey() == readKey();
    std::optional<MiniAppLoadVisit::Outcome> outcome;
    if (!loading) {
        if (store_->accessRevoked())
            outcome = MiniAppLoadVisit::Outcome::accessRequired;
        else if (store_->error())
            outcome = current ? MiniAppLoadVisit::Outcome::partial : MiniAppLoadVisit::Outcome::error;
        else if (current)
            outcome = items.empty() ? MiniAppLoadVisit::Outcome::empty : MiniAppLoadVisit::Outcome::ready;
    }
    outcome_.report(this, outcome);
}

void GitHubHomeView::openCollection(GitHubKind kind)
{
    QPointer<GitHubCollectionStore> store(store_);
    if (WorkToolStack* stack = WorkToolStack::of(this))
        stack->push(new GitHubCollectionView(kind, session_, [store] {
            if (store)
                store->revokeAccess();
        }));
}

void GitHubHomeView::openRepository(int index)
{
    if (index < 0 || size_t(index) >= store_->items().size())
        return;
    const auto reference = store_->items()[size_t(index)].reference(GitHubKind::repositories);
    QPointer<GitHubCollectionStore> store(store_);
    if (WorkToolStack* stack = WorkToolStack::of(this); stack && reference)
        stack->push(new GitHubItemView(*reference, session_, [store] {
            if (store)
                store->revokeAccess();
        }));
}

// ---- collection ----

GitHubCollectionView::GitHubCollectionView(GitHubKind kind, WorkToolsSession& session,
                                           std::function<void()> onAccessLost, QWidget* parent)
    : WorkToolPage(parent), kind_(kind), session_(session), onAccessLost_(std::move(onAccessLost)),
      store_(new GitHubCollectionStore(session.github(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_ = liveSearchField(tr("Search loaded items"), this, [this](const QString& text) {
        query_ = text;
        render();
    });
    layout->addWidget(searchRow(search_));
    const auto picker = [this, layout](const QString& label, std::vector<std::pair<QString, QString>> choices,
                                       std::function<void(const QString&)> apply) {
        auto* box = new QComboBox(this);
        box->setAccessibleName(label);
        for (const auto& [text, value] : choices)
            box->addItem(text, value);
        connect(box, &QComboBox::currentIndexChanged, this, [box, apply](int i) {
            if (i >= 0)
                apply(box->itemData(i).toString());
        });
        layout->addWidget(box);
        return box;
    };
    if (kind_ == GitHubKind::pulls)
        scopePicker_ = picker(
            tr("Personal scope"),
            {{tr("Involving me"), QStringLiteral("involved")}, {tr("Review requested"), QStringLiteral("review")}},
            [this](const QString& v) { setScope(v); });
    if (kind_ != GitHubKind::repositories)
        statePicker_ = picker(tr("Status"),
                              {{tr("Open"), QStringLiteral("open")},
                               {tr("Closed"), QStringLiteral("closed")},
                               {tr("All statuses"), QStringLiteral("all")}},
                              [this](const QString& v) { setState(v); });
    list_ = new WorkToolList(this);
    layout->addWidget(list_, 1);
    const QString lower = GitHubKinds::title(kind_).toLower();
    blocks_ = new WorkToolBlocks(
        {tr("Loading ") + lower, tr("Couldn’t load"), tr("Try again"), GitHubKinds::symbol(kind_),
         tr("No ") + lower + tr(" returned"), tr("Change the filters or check again later.")},
        [this] { refresh(); }, this);
    layout->addWidget(blocks_);
    connect(store_, &ChangeNotifier::changed, this, &GitHubCollectionView::render);
    connect(list_, &WorkToolList::rowActivated, this, &GitHubCollectionView::openItem);
    connect(list_, &WorkToolList::pagingShown, this, [this] { load(true, false); });
    connect(&session_, &WorkToolsSession::tokenChanged, this, [this] {
        store_->reset();
        search_->clear();
        runKeyed();
    });
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, &GitHubCollectionView::refresh);
    render();
}

void GitHubCollectionView::setScope(const QString& scope)
{
    if (scope == scope_)
        return;
    scope_ = scope;
    if (scopePicker_)
        scopePicker_->setCurrentIndex(scopePicker_->findData(scope));
    runKeyed();
}

void GitHubCollectionView::setState(const QString& state)
{
    if (state == state_)
        return;
    state_ = state;
    if (statePicker_)
        statePicker_->setCurrentIndex(statePicker_->findData(state));
    runKeyed();
}

void GitHubCollectionView::load(bool more, bool skipIfLoaded, CancellationToken cancel)
{
    if (const auto token = session_.token())
        store_->load(kind_, scope_, state_, *token, more, skipIfLoaded, std::move(cancel));
}

QString GitHubCollectionView::readKey() const
{
    return GitHubCollectionStore::requestKey(session_.tokenText(), kind_, scope_, state_);
}

void GitHubCollectionView::read(bool again, CancellationToken cancel)
{
    load(false, !again, std::move(cancel));
}

void GitHubCollectionView::render()
{
    std::vector<WorkToolRow> rows;
    const auto& items = store_->items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (!query_.isEmpty() && !items[i].matches(query_))
            continue;
        if (!items[i].reference(kind_))
            continue;
        rows.push_back(GitHubRow::row(items[i], kind_, int(i)));
    }
    if (!query_.isEmpty())
        rows.push_back({.kind = WorkToolRow::Kind::note, .title = tr("Search covers loaded items.")});
    if (store_->hasMore() && !store_->error())
        rows.push_back({.kind = WorkToolRow::Kind::paging, .title = tr("Loading more items")});
    list_->setRows(std::move(rows));
    const bool loading = store_->loading();
    blocks_->showForList(loading, items.empty(), store_->error());
    accessLost_.update(store_->accessRevoked(), onAccessLost_);
}

void GitHubCollectionView::openItem(int index)
{
    if (index < 0 || size_t(index) >= store_->items().size())
        return;
    const auto reference = store_->items()[size_t(index)].reference(kind_);
    QPointer<GitHubCollectionView> self(this);
    if (WorkToolStack* stack = WorkToolStack::of(this); stack && reference)
        stack->push(new GitHubItemView(*reference, session_, [self] {
            if (!self)
                return;
            self->store_->revokeAccess();
            if (self->onAccessLost_)
                self->onAccessLost_();
        }));
}

// ---- detail ----

GitHubItemView::GitHubItemView(GitHubReference reference, WorkToolsSession& session, std::function<void()> onAccessLost,
                               QWidget* parent)
    : WorkToolDetailPage(session, parent), reference_(std::move(reference)), onAccessLost_(std::move(onAccessLost)),
      store_(new GitHubItemStore(session.github(), reference_, this))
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

QString GitHubItemView::title() const
{
    return reference_.number ? u'#' + QString::number(*reference_.number) : reference_.repo;
}

std::optional<QString> GitHubItemView::branchLine(const GitHubItem& item)
{
    if (!item.head || !item.base)
        return std::nullopt;
    return *item.head + QStringLiteral(" → ") + *item.base;
}

std::optional<QString> GitHubItemView::changeLine(const GitHubItem& item)
{
    if (!item.changed_files)
        return std::nullopt;
    QStringList parts{QString::number(*item.changed_files) + QStringLiteral(" files")};
    if (item.additions)
        parts << u'+' + QString::number(*item.additions);
    if (item.deletions)
        parts << QStringLiteral("−") + QString::number(*item.deletions);
    return parts.join(QStringLiteral(" · "));
}

void GitHubItemView::ask()
{
    if (const auto handoff = reference_.handoff())
        session_.ask(*handoff);
}

void GitHubItemView::openInGitHub()
{
    if (const auto url = reference_.url())
        session_.open(*url);
}

void GitHubItemView::startLoad(const QString& token, CancellationToken cancel)
{
    store_->load(token, std::move(cancel));
}

void GitHubItemView::build(QVBoxLayout* column)
{
    if (const auto& entry = store_->item()) {
        QVBoxLayout* header = WorkToolReader::section(column, QString());
        if (reference_.title() != entry->name())
            WorkToolReader::text(header, reference_.title(), true);
        WorkToolReader::text(header, entry->name(), false, true, true);
        QString status = entry->status();
        if (entry->author)
            status += QStringLiteral("   @") + *entry->author;
        WorkToolReader::text(header, status, true);
        if (const auto branches = branchLine(*entry))
            WorkToolReader::text(header, *branches, true, false, true);
        if (const auto change = changeLine(*entry))
            WorkToolReader::text(header, *change, true);

        QVBoxLayout* body = WorkToolReader::section(column, QString());
        if (entry->body && !entry->body->isEmpty())
            WorkToolReader::markdown(body, *entry->body, reference_.url().value_or(QUrl()),
                                     [this](const QUrl& url) { session_.open(url); });
        else
            WorkToolReader::text(body, entry->description.value_or(tr("No description provided.")), false, false, true);
        if (entry->labels && !entry->labels->empty())
            WorkToolReader::text(WorkToolReader::section(column, tr("Labels")),
                                 QStringList(entry->labels->begin(), entry->labels->end()).join(QStringLiteral(", ")),
                                 false);
        if (entry->assignees && !entry->assignees->empty()) {
            QStringList logins;
            for (const QString& login : *entry->assignees)
                logins << u'@' + login;
            WorkToolReader::text(WorkToolReader::section(column, tr("Assigned to")), logins.join(QStringLiteral(", ")),
                                 false);
        }
        if (reference_.kind == GitHubKind::repositories) {
            QVBoxLayout* repo = WorkToolReader::section(column, tr("Repository"));
            if (entry->language)
                WorkToolReader::fact(repo, tr("Language"), *entry->language);
            if (entry->default_branch)
                WorkToolReader::fact(repo, tr("Default branch"), *entry->default_branch);
            if (entry->stargazers_count)
                WorkToolReader::fact(repo, tr("Stars"), QString::number(*entry->stargazers_count));
        }
        QVBoxLayout* actions = WorkToolReader::section(column, QString());
        if (reference_.handoff())
            WorkToolReader::askButton(actions, session_.appState(), [this] { ask(); });
        if (reference_.url())
            actions->addWidget(new MiniDesignAction(tr("Open in GitHub"), QStringLiteral("arrow.up.right"),
                                                    MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                                    [this] { openInGitHub(); }));
    } else if (store_->loading()) {
        column->addWidget(new MiniDesignLoading(tr("Loading GitHub details"), 4));
    }
    if (const auto& error = store_->error()) {
        column->addWidget(new MiniDesignNotice(tr("Couldn’t load"), *error, QStringLiteral("exclamationmark.circle")));
        column->addWidget(new MiniDesignAction(tr("Try again"), std::nullopt, MiniDesignActionKind::secondary, false,
                                               std::nullopt, std::nullopt, [this] { retry(); }));
    }
}

} // namespace tessary
