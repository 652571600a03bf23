#include "Tessary/features/worktools/ui/LinearViews.h"

#include "Tessary/features/worktools/WorkToolsSession.h"
#include "Tessary/features/worktools/WorkToolsStyle.h"
#include "Tessary/features/worktools/ui/WorkToolList.h"
#include "Tessary/features/worktools/ui/WorkToolReader.h"
#include "Tessary/state/AssistantName.h"
#include "Tessary/ui/kit/MiniAppIcon.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

namespace tessary {

// ---- issue row ----

QString LinearIssueRow::symbol(const LinearIssue& issue)
{
    if (issue.state.type == u"completed")
        return QStringLiteral("checkmark.circle.fill");
    if (issue.state.type == u"started")
        return QStringLiteral("circle.lefthalf.filled");
    return QStringLiteral("circle");
}

QColor LinearIssueRow::symbolColour(const LinearIssue& issue)
{
    if (issue.state.type == u"completed")
        return QColor(QStringLiteral("#AF52DE"));
    if (issue.state.type == u"started")
        return QColor(QStringLiteral("#FF9500"));
    return QColor(QStringLiteral("#8E8E93"));
}

QString LinearIssueRow::initials(const QString& name)
{
    QString out;
    int words = 0;
    for (const QString& part : name.split(u' ', Qt::SkipEmptyParts)) {
        if (words++ == 2)
            break;
        out += part.at(0);
    }
    return out;
}

QString LinearIssueRow::subtitle(const LinearIssue& issue)
{
    return issue.project ? issue.project->name : issue.team.name;
}

// ---- issues and projects ----

LinearIssuesView::LinearIssuesView(WorkToolsSession& session, QWidget* parent)
    : WorkToolPage(parent), session_(session), store_(new LinearIssuesStore(session.linear(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_ = liveSearchField(QString(), this, [this](const QString& text) { setQuery(text); });
    layout->addWidget(searchRow(search_));

    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 4, 20, 4);
    auto* title = new QHBoxLayout;
    title->addWidget(new MiniAppIcon(QStringLiteral("linear"), 22, QStringLiteral("linear"), header));
    auto* name = new QLabel(tr("Linear"), header);
    name->setTextFormat(Qt::PlainText);
    title->addWidget(name, 1);
    headerLayout->addLayout(title);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    issuesTab_ = new QPushButton(tr("Issues"), header);
    projectsTab_ = new QPushButton(tr("Projects"), header);
    auto* group = new QButtonGroup(this);
    for (QPushButton* tab : {issuesTab_, projectsTab_}) {
        tab->setCheckable(true);
        group->addButton(tab);
        segments->addWidget(tab);
    }
    group->setExclusive(true);
    issuesTab_->setChecked(true);
    header->setAccessibleName(tr("Collection"));
    headerLayout->addLayout(segments);
    connect(projectsTab_, &QPushButton::toggled, this, &LinearIssuesView::setProjectsView);

    filterRow_ = new QWidget(header);
    filterLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, filterRow_);
    filterLayout_->setContentsMargins(0, 0, 0, 0);
    filterLayout_->setSpacing(16);
    const auto column = [this](const QString& caption, QComboBox*& picker) {
        auto* box = new QWidget(filterRow_);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        auto* label = new QLabel(caption, box);
        label->setTextFormat(Qt::PlainText);
        picker = new QComboBox(box);
        picker->setAccessibleName(caption);
        v->addWidget(label);
        v->addWidget(picker);
        filterLayout_->addWidget(box, 1);
    };
    column(tr("Project"), projectPicker_);
    column(tr("Status"), statusPicker_);
    statusPicker_->addItem(tr("All statuses"), QString());
    for (const auto& [value, label] : linearStatuses())
        statusPicker_->addItem(label, value);
    headerLayout->addWidget(filterRow_);
    layout->addWidget(header);
    connect(projectPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!syncing_ && index >= 0)
            setProject(projectPicker_->itemData(index).toString());
    });
    connect(statusPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!syncing_ && index >= 0)
            setStatus(statusPicker_->itemData(index).toString());
    });

    list_ = new WorkToolList(this);
    layout->addWidget(list_, 1);
    blocks_ = new WorkToolBlocks(
        {tr("Loading Linear"), tr("Couldn’t load Linear"), tr("Try again"), QStringLiteral("magnifyingglass"),
         tr("No matches"), tr("Try another search, project, or status.")},
        [this] { refresh(); }, this);
    layout->addWidget(blocks_);

    connect(store_, &ChangeNotifier::changed, this, &LinearIssuesView::render);
    connect(list_, &WorkToolList::rowActivated, this, [this](int tag) {
        if (projectsView_)
            showProjectIssues(tag);
        else
            openIssue(tag);
    });
    connect(list_, &WorkToolList::actionTriggered, this, &LinearIssuesView::projectAction);
    connect(list_, &WorkToolList::pagingShown, this, [this] { load(true, false); });
    connect(&session_, &WorkToolsSession::tokenChanged, this, &LinearIssuesView::tokenChanged);
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, &LinearIssuesView::refresh);
    arrangeFilters();
    render();
}

QString LinearIssuesView::readKey() const
{
    return projectsView_ ? LinearIssuesStore::requestKey(session_.tokenText(), {}, {})
                         : LinearIssuesStore::requestKey(session_.tokenText(), project_, status_);
}

bool LinearIssuesView::filtersStacked() const
{
    return filterLayout_->direction() == QBoxLayout::TopToBottom;
}

void LinearIssuesView::arrangeFilters()
{
    filterLayout_->setDirection(accessibilityTextSize(this) ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void LinearIssuesView::changeEvent(QEvent* event)
{
    WorkToolPage::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        arrangeFilters();
}

void LinearIssuesView::setProjectsView(bool projects)
{
    if (projects == projectsView_)
        return;
    projectsView_ = projects;
    syncing_ = true;
    (projects ? projectsTab_ : issuesTab_)->setChecked(true);
    syncing_ = false;
    emit barChanged();
    render();
    runKeyed();
}

void LinearIssuesView::setProject(const QString& id)
{
    if (id == project_)
        return;
    project_ = id;
    render();
    runKeyed();
}

void LinearIssuesView::setStatus(const QString& status)
{
    if (status == status_)
        return;
    status_ = status;
    render();
    runKeyed();
}

void LinearIssuesView::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    if (search_->text() != query)
        search_->setText(query);
    render();
}

void LinearIssuesView::load(bool more, bool skipIfLoaded, CancellationToken cancel)
{
    const auto token = session_.token();
    if (!token)
        return;
    store_->load(*token, projectsView_ ? QString() : project_, projectsView_ ? QString() : status_, more, skipIfLoaded,
                 std::move(cancel));
}

void LinearIssuesView::read(bool again, CancellationToken cancel)
{
    load(false, !again, std::move(cancel));
}

void LinearIssuesView::tokenChanged()
{
    store_->reset();
    project_.clear();
    status_.clear();
    setQuery(QString());
    render();
    runKeyed();
}

void LinearIssuesView::render()
{
    search_->setPlaceholderText(projectsView_ ? tr("Search loaded projects") : tr("Search loaded issues"));
    filterRow_->setVisible(!projectsView_);
    syncing_ = true;
    projectPicker_->clear();
    projectPicker_->addItem(tr("All projects"), QString());
    for (const auto& p : store_->projects()) {
        projectPicker_->addItem(p.name, p.id);
        if (p.id == project_)
            projectPicker_->setCurrentIndex(projectPicker_->count() - 1);
    }
    statusPicker_->setCurrentIndex(std::max(0, statusPicker_->findData(status_)));
    syncing_ = false;

    const auto& issues = store_->issues();
    const auto& projects = store_->projects();
    std::vector<WorkToolRow> rows;
    bool visibleEmpty = true;
    if (!projectsView_) {
        sections_ = linearIssueSections(issues, query_);
        for (const auto& section : sections_) {
            rows.push_back({.kind = WorkToolRow::Kind::header, .title = section.title});
            for (const size_t i : section.rows) {
                const LinearIssue& issue = issues[i];
                WorkToolRow row{.kind = WorkToolRow::Kind::entry,
                                .title = issue.title,
                                .lines = {issue.identifier, LinearIssueRow::subtitle(issue)},
                                .symbol = LinearIssueRow::symbol(issue),
                                .tint = LinearIssueRow::symbolColour(issue),
                                .accessibleText = issue.identifier + u' ' + issue.title,
                                .tag = int(i)};
                if (issue.assignee) {
                    row.initials = LinearIssueRow::initials(issue.assignee->name);
                    row.accessibleText += QStringLiteral(", Assigned to ") + issue.assignee->name;
                }
                rows.push_back(std::move(row));
                visibleEmpty = false;
            }
        }
        if (store_->hasMore() && !store_->error())
            rows.push_back({.kind = WorkToolRow::Kind::paging, .title = tr("Loading more issues")});
    } else {
        visibleProjects_ = linearVisibleProjects(projects, query_);
        const QString askLabel = AskQuibbButton::label(std::nullopt, assistantName(session_.appState()));
        for (const size_t i : visibleProjects_) {
            const LinearProject& p = projects[i];
            WorkToolRow row{.kind = WorkToolRow::Kind::entry,
                            .title = p.name,
                            .lines = {p.status.name},
                            .symbol = QStringLiteral("square.stack.3d.up"),
                            .tint = WorkToolsStyle::linearAccent().current(),
                            .accessibleText = p.name,
                            .actions = {askLabel},
                            .tag = int(i)};
            if (p.description && !p.description->trimmed().isEmpty())
                row.lines << *p.description;
            if (p.targetDate)
                row.lines << tr("Target ") + *p.targetDate;
            if (safeLinearURL(p.url))
                row.actions << tr("Open in Linear");
            rows.push_back(std::move(row));
            visibleEmpty = false;
        }
        if (store_->projectsTruncated())
            rows.push_back({.kind = WorkToolRow::Kind::note,
                            .title = tr("First 100 projects. Open Linear for the full workspace.")});
    }
    if (!query_.isEmpty())
        rows.push_back(
            {.kind = WorkToolRow::Kind::note,
             .title = projectsView_ ? tr("Search covers loaded projects.") : tr("Search covers loaded issues.")});
    list_->setRows(std::move(rows));
    const bool loading = store_->loading();
    blocks_->show(loading && issues.empty() && projects.empty(), store_->error(), true,
                  !loading && !store_->error() && visibleEmpty);

    const bool current = store_->loadedKey() == readKey();
    std::optional<MiniAppLoadVisit::Outcome> outcome;
    if (!loading) {
        if (store_->error())
            outcome = current ? MiniAppLoadVisit::Outcome::partial : MiniAppLoadVisit::Outcome::error;
        else if (current)
            outcome = store_->projectsTruncated()          ? MiniAppLoadVisit::Outcome::partial
                      : issues.empty() && projects.empty() ? MiniAppLoadVisit::Outcome::empty
                                                           : MiniAppLoadVisit::Outcome::ready;
    }
    outcome_.report(this, outcome);
}

void LinearIssuesView::projectAction(int index, int action)
{
    if (index < 0 || size_t(index) >= store_->projects().size())
        return;
    const LinearProject& p = store_->projects()[size_t(index)];
    if (action == 0)
        session_.ask(p.handoff());
    else if (const auto address = safeLinearURL(p.url))
        session_.open(*address);
}

void LinearIssuesView::showProjectIssues(int index)
{
    if (index < 0 || size_t(index) >= store_->projects().size())
        return;
    project_ = store_->projects()[size_t(index)].id;
    setProjectsView(false);
    setQuery(QString());
    render();
    runKeyed();
}

void LinearIssuesView::openIssue(int index)
{
    if (index < 0 || size_t(index) >= store_->issues().size())
        return;
    WorkToolStack* stack = WorkToolStack::of(this);
    if (!stack)
        return;
    QPointer<LinearIssuesView> self(this);
    stack->push(new LinearIssueView(
        store_->issues()[size_t(index)].id, session_,
        [self](const LinearIssue& issue) {
            if (self)
                self->store_->update(issue, self->project_, self->status_);
        },
        [self] {
            if (self)
                self->store_->loseAccess();
        }));
}

// ---- one issue ----

LinearIssueView::LinearIssueView(QString id, WorkToolsSession& session,
                                 std::function<void(const LinearIssue&)> onChanged, std::function<void()> onAccessLost,
                                 QWidget* parent)
    : WorkToolDetailPage(session, parent), id_(std::move(id)), onChanged_(std::move(onChanged)),
      onAccessLost_(std::move(onAccessLost)), store_(new LinearIssueStore(session.linear(), this))
{
    connect(store_, &ChangeNotifier::changed, this, &LinearIssueView::storeChanged);
    connect(&session_, &WorkToolsSession::tokenChanged, this, [this] {
        store_->reset();
        runKeyed();
    });
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, [this] {
        if (const auto token = session_.token())
            store_->load(id_, *token);
    });
    storeChanged();
}

QString LinearIssueView::title() const
{
    return store_->issue() ? store_->issue()->identifier : tr("Issue");
}

bool LinearIssueView::allowsBack() const
{
    return !store_->saving();
}

bool LinearIssueView::offersSave() const
{
    return store_->issue() && store_->selectedState() != store_->issue()->state.id;
}

void LinearIssueView::pickState(const QString& id)
{
    if (!store_->loading() && !store_->saving() && !store_->needsReadback())
        store_->setSelectedState(id);
}

void LinearIssueView::save()
{
    const auto token = session_.token();
    if (!token || !offersSave() || store_->loading() || store_->saving() || store_->needsReadback())
        return;
    // Not tied to the screen: leaving it resets the store, which drops the answer.
    store_->saveStatus(*token);
}

void LinearIssueView::ask()
{
    if (store_->issue())
        session_.ask(store_->issue()->handoff());
}

void LinearIssueView::hideEvent(QHideEvent* event)
{
    WorkToolDetailPage::hideEvent(event);
    // Leaving drops whatever is in flight: a late read or change finds a newer generation.
    store_->reset();
}

void LinearIssueView::startLoad(const QString& token, CancellationToken cancel)
{
    store_->load(id_, token, std::move(cancel));
}

void LinearIssueView::storeChanged()
{
    const auto& issue = store_->issue();
    // The list learns every new state of the issue; a cleared issue starts the count again.
    if (issue && issue->state.id != shownState_) {
        shownState_ = issue->state.id;
        if (onChanged_)
            onChanged_(*issue);
    } else if (!issue) {
        shownState_.reset();
    }
    accessLost_.update(store_->accessRevoked(), onAccessLost_);
    emit barChanged();
    render();
}

void LinearIssueView::build(QVBoxLayout* column)
{
    const auto& issue = store_->issue();
    picker_ = nullptr;
    save_ = nullptr;
    const bool saving = store_->saving();
    if (issue) {
        QVBoxLayout* header = WorkToolReader::section(column, QString());
        WorkToolReader::text(header, issue->team.name + QStringLiteral(" / ") + issue->identifier, true);
        WorkToolReader::text(header, issue->title, false, true, true);
        if (issue->assignee)
            WorkToolReader::fact(header, tr("Assignee"), issue->assignee->name);
        if (issue->project)
            WorkToolReader::fact(header, tr("Project"), issue->project->name);
        if (issue->priority >= 1)
            WorkToolReader::fact(header, tr("Priority"), issue->priorityLabel);
        QStringList labels;
        for (const auto& label : issue->labels.nodes)
            labels << label.name;
        if (!labels.isEmpty())
            WorkToolReader::text(header, labels.join(QStringLiteral(", ")), true);

        QVBoxLayout* status = WorkToolReader::section(column, tr("Status"));
        picker_ = new QComboBox;
        picker_->setAccessibleName(tr("Status"));
        for (const auto& state : store_->states()) {
            picker_->addItem(state.name, state.id);
            if (state.id == store_->selectedState())
                picker_->setCurrentIndex(picker_->count() - 1);
        }
        picker_->setEnabled(!store_->loading() && !saving && !store_->needsReadback());
        connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (picker_ && index >= 0)
                pickState(picker_->itemData(index).toString());
        });
        status->addWidget(picker_);
        if (offersSave()) {
            save_ = new MiniDesignAction(tr("Save status"), std::nullopt, MiniDesignActionKind::primary, saving,
                                         std::nullopt, std::nullopt, [this] { save(); });
            save_->setEnabled(!saving && !store_->loading() && !store_->needsReadback());
            status->addWidget(save_);
        }
        if (store_->notice())
            status->addWidget(
                new MiniDesignNotice(tr("Status updated"), *store_->notice(), QStringLiteral("checkmark.circle")));

        QVBoxLayout* description = WorkToolReader::section(column, tr("Description"));
        WorkToolReader::text(description, issue->description.value_or(tr("No description added.")), false, false, true);

        const auto link = safeLinearURL(issue->url);
        QVBoxLayout* actions = WorkToolReader::section(column, QString());
        WorkToolReader::askButton(actions, session_.appState(), [this] { ask(); })->setEnabled(!saving);
        if (link) {
            auto* open = new MiniDesignAction(tr("Open in Linear"), QStringLiteral("arrow.up.right"),
                                              MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                              [this, link] { session_.open(*link); });
            open->setEnabled(!saving);
            actions->addWidget(open);
        }

        QVBoxLayout* comments = WorkToolReader::section(column, tr("Comments"));
        if (issue->comments && !issue->comments->nodes.empty()) {
            for (const auto& comment : issue->comments->nodes) {
                WorkToolReader::text(comments, comment.user ? comment.user->name : tr("Unknown author"), false);
                WorkToolReader::text(comments, comment.body, true, false, true);
            }
        } else {
            WorkToolReader::text(comments, tr("No comments returned."), true);
        }
        if (issue->comments && issue->comments->pageInfo.hasNextPage && link) {
            auto* more = new MiniDesignAction(tr("Read more comments in Linear"), QStringLiteral("arrow.up.right"),
                                              MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                              [this, link] { session_.open(*link); });
            more->setEnabled(!saving);
            comments->addWidget(more);
        }
    } else if (store_->loading()) {
        column->addWidget(new MiniDesignLoading(tr("Loading issue"), 4));
    }
    if (store_->error()) {
        column->addWidget(new MiniDesignNotice(tr("Issue needs attention"), *store_->error(),
                                               QStringLiteral("exclamationmark.circle")));
        auto* retry = new MiniDesignAction(tr("Refresh issue"), std::nullopt, MiniDesignActionKind::secondary, false,
                                           std::nullopt, std::nullopt, [this] { refreshIssue(); });
        retry->setEnabled(!saving);
        column->addWidget(retry);
    }
}

} // namespace tessary
