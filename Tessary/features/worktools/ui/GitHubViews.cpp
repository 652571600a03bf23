/*
 * Draws the GitHub home, collection and detail pages from the state of their screens. On the list
 * pages, input goes from a widget to the screen, and the change signals of the screen and its
 * store lead back to render, which brings the widgets in line. Entries are read from the store
 * through callbacks, so render refilters them only when the query differs from the one last shown,
 * while the tail and the blocks are set again on each render. The detail page has no rows and
 * fills a column from the stored item, its reference and the error.
 */
#include "Tessary/features/worktools/ui/GitHubViews.h"

#include "Tessary/features/worktools/ui/WorkToolBlocks.h"
#include "Tessary/features/worktools/ui/WorkToolList.h"
#include "Tessary/features/worktools/ui/WorkToolReader.h"
#include "Tessary/ui/kit/KitFieldControl.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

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

QString NativeGitHubRow::subtitle(const NativeGitHubItem& item, NativeGitHubKind kind)
{
    // The first value present wins for a repository: description, then language, then status. A
    // description that is present but blank still wins, and row then leaves the line out.
    if (kind == NativeGitHubKind::repositories)
        return item.description ? *item.description : item.language ? *item.language : item.status();
    // Repository "a/b" with number 12 gives "a/b #12 · " followed by the status. A missing
    // repository becomes empty text and a missing number becomes 0.
    return item.repository.value_or(QString()) + QStringLiteral(" #") + QString::number(item.number.value_or(0))
           + QStringLiteral(" · ") + item.status();
}

QColor NativeGitHubRow::tint(const NativeGitHubItem& item, NativeGitHubKind kind)
{
    if (kind == NativeGitHubKind::repositories)
        return gray;
    // Only the exact state "closed" turns an entry purple; any other value, including one that is
    // absent, leaves it green.
    return item.state == u"closed" ? purple : green;
}

WorkToolRow NativeGitHubRow::row(const NativeGitHubItem& item, NativeGitHubKind kind, int tag)
{
    WorkToolRow row{.kind = WorkToolRow::Kind::entry,
                    .title = item.name(),
                    .symbol = GitHubKinds::symbol(kind),
                    .tint = tint(item, kind),
                    .accessibleText = item.name(),
                    .tag = tag};
    const QString sub = subtitle(item, kind);
    // The trimmed test keeps a subtitle made only of spaces from adding a line that looks empty.
    if (!sub.trimmed().isEmpty())
        row.lines << sub;
    return row;
}

namespace {

// The entries of a collection that the search passes and that name something to open.
WorkToolRows::Entries collectionEntries(const NativeGitHubCollectionStore& store, const QString& query,
                                        NativeGitHubKind kind)
{
    // The callbacks hold store and query by reference, so both must outlive the rows that use
    // them. In return, a refilter sees the current query and items without the entries being set
    // again.
    return {.count = [&store] { return store.items().size(); },
            .group =
                [&store, &query, kind](size_t i) {
                    // Group 0 takes the item in and -1 leaves it out. An empty query passes
                    // everything, but an item without a reference for this kind stays out even
                    // then, as there would be nothing to open.
                    const NativeGitHubItem& item = store.items()[i];
                    return (query.isEmpty() || item.matches(query)) && item.reference(kind) ? 0 : -1;
                },
            .row = [&store, kind](size_t i) { return NativeGitHubRow::row(store.items()[i], kind, int(i)); }};
}

// The rows under the entries: what the search covers and the next page.
std::vector<WorkToolRow> collectionTail(const NativeGitHubCollectionStore& store, const QString& query,
                                        const QString& note)
{
    std::vector<WorkToolRow> tail;
    if (!query.isEmpty())
        tail.push_back({.kind = WorkToolRow::Kind::note, .title = note});
    // After an error the paging row is left out even when more pages exist, so a failed load does
    // not go on looking like one in progress.
    if (store.hasMore() && !store.error())
        tail.push_back({.kind = WorkToolRow::Kind::paging, .title = NativeGitHubView::tr("Loading more items")});
    return tail;
}

} // namespace

// ---- home ----

NativeGitHubView::NativeGitHubView(GitHubHomeScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), rows_(new WorkToolRows(this))
{
    // In the page's column, as every page stands; the rows and the search keep their insets.
    QVBoxLayout* layout = pageColumn(this, MiniDesignPageLayout::list);
    search_ =
        liveSearchField(tr("Find a loaded repository"), this, [this](const QString& text) { screen_.setQuery(text); });
    layout->addWidget(searchRow(search_));
    std::vector<WorkToolRow> head{{.kind = WorkToolRow::Kind::header, .title = tr("Your work")}};
    // Indexed by position in GitHubKinds::allCases, so a kind added there needs a colour here too,
    // or the loop reads past the end.
    const QColor tints[] = {blue, green, gray};
    for (size_t k = 0; k < GitHubKinds::allCases.size(); ++k) {
        const NativeGitHubKind kind = GitHubKinds::allCases[k];
        // Kinds take negative tags, -1, -2 and so on, since repository rows use store indexes from
        // 0 up. Without the extra -1 the first kind would share tag 0 with the first repository.
        head.push_back({.kind = WorkToolRow::Kind::entry,
                        .title = GitHubKinds::title(kind),
                        .symbol = GitHubKinds::symbol(kind),
                        .tint = tints[k],
                        .accessibleText = GitHubKinds::title(kind),
                        .tag = -int(k) - 1});
    }
    head.push_back({.kind = WorkToolRow::Kind::header, .title = tr("Repositories")});
    rows_->setHead(std::move(head));
    rows_->setEntries(collectionEntries(screen_.store(), screen_.query(), NativeGitHubKind::repositories));
    // Remembers which query the entries were last filtered by, so that render can tell a new
    // search from any other change.
    shownQuery_ = screen_.query();
    list_ = new WorkToolList(this);
    list_->setRows(rows_);
    layout->addWidget(list_, 1);
    blocks_ = new WorkToolBlocks(
        {tr("Loading repositories"), tr("Couldn’t load"), tr("Try again"), QStringLiteral("folder"),
         tr("No repositories returned"), tr("Repositories available to this connection appear here.")},
        [this] { refresh(); }, this);
    layout->addWidget(blocks_);
    // Changes to the rows go straight to WorkToolRows, while the general change signal redraws
    // what stands around them.
    connect(&screen_.store(), &RowsNotifier::rowsChanged, rows_, &WorkToolRows::follow);
    connect(&screen_.store(), &ChangeNotifier::changed, this, &NativeGitHubView::render);
    connect(&screen_, &WorkToolScreen::changed, this, &NativeGitHubView::render);
    // The field keeps its own text apart from the screen's query, so it has to be cleared
    // separately when the account changes.
    connect(&screen_, &WorkToolScreen::accountChanged, search_, &QLineEdit::clear);
    // Undoes the tag scheme of the head: -1 gives index 0 and -3 gives index 2 in allCases, while
    // 0 and above is a repository's index in the store.
    connect(list_, &WorkToolList::rowActivated, this, [this](int tag) {
        if (tag < 0)
            screen_.openCollection(GitHubKinds::allCases[size_t(-tag - 1)]);
        else
            screen_.openRepository(tag);
    });
    connect(list_, &WorkToolList::pagingShown, &screen_, &GitHubHomeScreen::more);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &NativeGitHubView::refresh);
    // Comes last because render uses rows_ and blocks_, and it gives the page its first state
    // before any signal arrives.
    render();
}

void NativeGitHubView::render()
{
    const NativeGitHubCollectionStore& store = screen_.store();
    // Render also runs for changes that leave the search alone, such as loading or an error, and
    // those need no new pass over all the items.
    if (shownQuery_ != screen_.query()) {
        shownQuery_ = screen_.query();
        rows_->refilter();
    }
    rows_->setTail(collectionTail(store, screen_.query(), tr("Search covers loaded repositories.")));
    const bool loading = store.loading();
    // Counts loaded items, not the rows that pass the search, so a search without matches does not
    // show the page as having no repositories.
    const bool empty = store.items().empty();
    blocks_->showForList(loading, empty, store.error());

    // Stays unset while loading, and also before anything current has loaded without an error. The
    // order of the tests matters: lost access comes before a plain error, and an error is partial
    // when the loaded rows still answer the screen's key, but a full error when they do not.
    std::optional<MiniAppLoadVisit::Outcome> outcome;
    if (!loading) {
        if (store.accessRevoked())
            outcome = MiniAppLoadVisit::Outcome::accessRequired;
        else if (store.error())
            outcome = screen_.current() ? MiniAppLoadVisit::Outcome::partial : MiniAppLoadVisit::Outcome::error;
        else if (screen_.current())
            outcome = empty ? MiniAppLoadVisit::Outcome::empty : MiniAppLoadVisit::Outcome::ready;
    }
    outcome_.report(this, outcome);
}

// ---- collection ----

NativeGitHubCollectionView::NativeGitHubCollectionView(GitHubCollectionScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), rows_(new WorkToolRows(this))
{
    // In the page's column, as every page stands; the rows and the search keep their insets.
    QVBoxLayout* layout = pageColumn(this, MiniDesignPageLayout::list);
    search_ = liveSearchField(tr("Search loaded items"), this, [this](const QString& text) { screen_.setQuery(text); });
    layout->addWidget(searchRow(search_));
    // The filters stand in the list's column with the rows' insets: the personal scope as the kit's
    // segmented control, the status as a picker beside its label.
    const NativeGitHubKind kind = screen_.kind();
    // Repositories get no filters, and only pulls get the scope picker. The pickers a kind lacks
    // are never created here, which is why render tests each pointer before using it.
    if (kind != NativeGitHubKind::repositories) {
        auto* filters = new QWidget(this);
        auto* column = paddedColumn(filters, {workToolInset, 4, workToolInset, 4}, 10);
        if (kind == NativeGitHubKind::pulls) {
            const QStringList scopes{tr("Involving me"), tr("Review requested")};
            scopePicker_ = new KitSegmentedControl(scopes, 0, filters);
            scopePicker_->setAccessibleName(tr("Personal scope"));
            column->addWidget(scopePicker_);
            // Segment 1 stands for "review" and any other for "involved"; render maps the scope
            // back the same way, so the two must change together.
            connect(scopePicker_, &KitSegmentedControl::chosen, this, [this](int i) {
                screen_.setScope(i == 1 ? QStringLiteral("review") : QStringLiteral("involved"));
            });
        }
        auto* statusRow = new QWidget(filters);
        auto* row = flatRow(statusRow, 12);
        row->addWidget(new MiniDesignLabel(tr("Status"), MiniDesignText::font(TextStyle::body), Palette::primaryText(),
                                           statusRow));
        row->addStretch(1);
        statePicker_ = new QComboBox(statusRow);
        statePicker_->setAccessibleName(tr("Status"));
        KitFieldControl::apply(*statePicker_, MiniDesignText::font(TextStyle::body));
        // The shown text is translated, while the second value is stored as item data and is what
        // the screen receives. Render also looks the state up by that data, so the language does
        // not matter.
        const std::pair<QString, QString> states[] = {{tr("Open"), QStringLiteral("open")},
                                                      {tr("Closed"), QStringLiteral("closed")},
                                                      {tr("All statuses"), QStringLiteral("all")}};
        for (const auto& [text, value] : states)
            statePicker_->addItem(text, value);
        row->addWidget(statePicker_);
        // Connected after the items are added: the first item put into an empty QComboBox becomes
        // current and signals it, which would otherwise call setState while the page is being
        // built.
        connect(statePicker_, &QComboBox::currentIndexChanged, this, [this](int i) {
            // The index is -1 when nothing is selected, which happens when render's findData does
            // not know the state; there is no item data to pass on then.
            if (i >= 0)
                screen_.setState(statePicker_->itemData(i).toString());
        });
        column->addWidget(statusRow);
        layout->addWidget(filters);
    }
    rows_->setEntries(collectionEntries(screen_.store(), screen_.query(), kind));
    shownQuery_ = screen_.query();
    list_ = new WorkToolList(this);
    list_->setRows(rows_);
    layout->addWidget(list_, 1);
    // The kind's title in lower case goes into the texts below, so a title of "Issues" would read
    // "Loading issues" and "No issues returned".
    const QString lower = GitHubKinds::title(kind).toLower();
    blocks_ = new WorkToolBlocks(
        {tr("Loading ") + lower, tr("Couldn’t load"), tr("Try again"), GitHubKinds::symbol(kind),
         tr("No ") + lower + tr(" returned"), tr("Change the filters or check again later.")},
        [this] { refresh(); }, this);
    layout->addWidget(blocks_);
    connect(&screen_.store(), &RowsNotifier::rowsChanged, rows_, &WorkToolRows::follow);
    connect(&screen_.store(), &ChangeNotifier::changed, this, &NativeGitHubCollectionView::render);
    connect(&screen_, &WorkToolScreen::changed, this, &NativeGitHubCollectionView::render);
    connect(&screen_, &WorkToolScreen::accountChanged, search_, &QLineEdit::clear);
    // Entry tags on this page are plain store indexes with no negative ones for kinds, so they go
    // to openItem without being decoded first.
    connect(list_, &WorkToolList::rowActivated, &screen_, &GitHubCollectionScreen::openItem);
    connect(list_, &WorkToolList::pagingShown, &screen_, &GitHubCollectionScreen::more);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this,
            &NativeGitHubCollectionView::refresh);
    render();
}

void NativeGitHubCollectionView::render()
{
    const NativeGitHubCollectionStore& store = screen_.store();
    if (scopePicker_)
        scopePicker_->setSelected(screen_.scope() == u"review" ? 1 : 0);
    // Brings the picker in line with a state set elsewhere. QComboBox signals only when the index
    // really changes, so a render caused by the picker itself finds the index already right and
    // does not loop.
    if (statePicker_)
        statePicker_->setCurrentIndex(statePicker_->findData(screen_.state()));
    if (shownQuery_ != screen_.query()) {
        shownQuery_ = screen_.query();
        rows_->refilter();
    }
    rows_->setTail(collectionTail(store, screen_.query(), tr("Search covers loaded items.")));
    blocks_->showForList(store.loading(), store.items().empty(), store.error());
}

// ---- one entry ----

NativeGitHubDetailView::NativeGitHubDetailView(GitHubItemScreen& screen, QWidget* parent)
    : WorkToolDetailPage(screen, parent), screen_(screen)
{
    // Runs once screen_ is set, because title and build both read it.
    render();
}

QString NativeGitHubDetailView::title() const
{
    // Uses the reference alone, so the title is there before the item has loaded: "#42" for a
    // numbered entry, otherwise the repository's name.
    const NativeGitHubReference& reference = screen_.reference();
    return reference.number ? u'#' + QString::number(*reference.number) : reference.repo;
}

std::optional<QString> NativeGitHubDetailView::branchLine(const NativeGitHubItem& item)
{
    // Both ends are needed, as in "topic → main"; with one missing there is no line at all.
    if (!item.head || !item.base)
        return std::nullopt;
    return *item.head + QStringLiteral(" → ") + *item.base;
}

std::optional<QString> NativeGitHubDetailView::changeLine(const NativeGitHubItem& item)
{
    // The file count decides whether there is a line. With 3 files, 10 additions and 2 deletions
    // it reads "3 files · +10 · −2"; an absent count drops its part, while a count of 0 that is
    // present still shows.
    if (!item.changed_files)
        return std::nullopt;
    QStringList parts{QString::number(*item.changed_files) + QStringLiteral(" files")};
    if (item.additions)
        parts << u'+' + QString::number(*item.additions);
    if (item.deletions)
        parts << QStringLiteral("−") + QString::number(*item.deletions);
    return parts.join(QStringLiteral(" · "));
}

void NativeGitHubDetailView::build(QVBoxLayout* column)
{
    const GitHubItemStore& store = screen_.store();
    const NativeGitHubReference& reference = screen_.reference();
    // A stored item is drawn whether or not a load is running; the loading placeholder further
    // down appears only while there is no item to show.
    if (const auto& entry = store.item()) {
        QVBoxLayout* header = WorkToolReader::section(column, QString());
        // The reference's title stands above the name as a smaller hint of where the entry
        // belongs, and is skipped when it would only repeat the name.
        if (reference.title() != entry->name())
            WorkToolReader::text(header, reference.title(), true);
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
        // An empty body counts as none and falls back to the description, then to the fixed text.
        // Links in the markdown go through the screen, not straight to a browser.
        if (entry->body && !entry->body->isEmpty())
            WorkToolReader::markdown(body, *entry->body, reference.url().value_or(QUrl()),
                                     [this](const QUrl& url) { screen_.open(url); });
        else
            WorkToolReader::text(body, entry->description.value_or(tr("No description provided.")), false, false, true);
        // The section is made only when there are labels, so no heading is left standing over
        // nothing; the assignees below follow the same rule.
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
        if (reference.kind == NativeGitHubKind::repositories) {
            QVBoxLayout* repo = WorkToolReader::section(column, tr("Repository"));
            if (entry->language)
                WorkToolReader::fact(repo, tr("Language"), *entry->language);
            if (entry->default_branch)
                WorkToolReader::fact(repo, tr("Default branch"), *entry->default_branch);
            if (entry->stargazers_count)
                WorkToolReader::fact(repo, tr("Stars"), QString::number(*entry->stargazers_count));
        }
        QVBoxLayout* actions = WorkToolReader::section(column, QString());
        // Each button depends on what the reference can provide, so an entry without a handoff or
        // an address does not offer an action that has nothing to work with.
        if (reference.handoff())
            WorkToolReader::askButton(actions, screen_.session(), [this] { screen_.ask(); });
        if (reference.url())
            actions->addWidget(new MiniDesignAction(tr("Open in GitHub"), QStringLiteral("arrow.up.right"),
                                                    MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                                    [this] { screen_.openInGitHub(); }));
    } else if (store.loading()) {
        column->addWidget(new MiniDesignLoading(tr("Loading GitHub details"), 4));
    }
    // Separate from the branches above, so an error appears under an item that is already stored
    // as well as on an otherwise empty page, with a way to try again in both cases.
    if (const auto& error = store.error()) {
        column->addWidget(new MiniDesignNotice(tr("Couldn’t load"), *error, QStringLiteral("exclamationmark.circle")));
        column->addWidget(new MiniDesignAction(tr("Try again"), std::nullopt, MiniDesignActionKind::secondary, false,
                                               std::nullopt, std::nullopt, [this] { retry(); }));
    }
}

} // namespace tessary
