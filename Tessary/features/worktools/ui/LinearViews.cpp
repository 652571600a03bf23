/*
 * Draws the Linear pages: a list page that switches between issues and projects, and a detail page
 * for one issue. User input goes to the screen object, and the screen and its store answer with
 * change signals that lead to a redraw. On the list page, render() copies the state back into the
 * tabs, pickers and search field under the syncing_ flag, so that these writes are not taken for
 * user input. Rows are described by callbacks that read the store by index, and the index comes
 * back as the row's tag on a click. The detail page rebuilds its column from the store in build().
 */
#include "Tessary/features/worktools/ui/LinearViews.h"

#include "Tessary/features/worktools/WorkToolsStyle.h"
#include "Tessary/features/worktools/ui/WorkToolBlocks.h"
#include "Tessary/features/worktools/ui/WorkToolList.h"
#include "Tessary/features/worktools/ui/WorkToolReader.h"
#include "Tessary/ui/kit/MiniAppIcon.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/worktools/WorkToolRules.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace tessary {

// ---- issue row ----

QString NativeLinearIssueRow::symbol(const NativeLinearIssue& issue)
{
    // The type is compared exactly, case included. Any type other than these two, an unfamiliar
    // one too, falls through to the open circle.
    if (issue.state.type == u"completed")
        return QStringLiteral("checkmark.circle.fill");
    if (issue.state.type == u"started")
        return QStringLiteral("circle.lefthalf.filled");
    return QStringLiteral("circle");
}

// Tests the same types in the same order as symbol(), so change the two together or an icon will
// carry another state's colour. Other types get the grey.
QColor NativeLinearIssueRow::symbolColour(const NativeLinearIssue& issue)
{
    if (issue.state.type == u"completed")
        return QColor(QStringLiteral("#AF52DE"));
    if (issue.state.type == u"started")
        return QColor(QStringLiteral("#FF9500"));
    return QColor(QStringLiteral("#8E8E93"));
}

QString NativeLinearIssueRow::initials(const QString& name)
{
    QString out;
    int words = 0;
    // Skipping empty parts matters for at(0) below: doubled or leading spaces would otherwise
    // yield a part with no first character.
    for (const QString& part : name.split(u' ', Qt::SkipEmptyParts)) {
        // The count is compared before it is raised, so the third word sees 2 and ends the loop.
        // "ann b cole" gives "ab", a single word gives one letter, and an empty name gives an
        // empty string.
        if (words++ == 2)
            break;
        out += part.at(0);
    }
    return out;
}

QString NativeLinearIssueRow::subtitle(const NativeLinearIssue& issue)
{
    // The project is optional and the team is not, so the team name is the fallback that keeps
    // this line filled.
    return issue.project ? issue.project->name : issue.team.name;
}

// ---- issues and projects ----

NativeLinearView::NativeLinearView(LinearIssuesScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), rows_(new WorkToolRows(this))
{
    // In the page's column, as every page stands; the rows and the search keep their insets.
    QVBoxLayout* layout = pageColumn(this, MiniDesignPageLayout::list);
    // The field passes its text to the screen instead of filtering rows itself. The way back is in
    // render(), which copies the screen's query into the field when the two differ.
    search_ = liveSearchField(QString(), this, [this](const QString& text) { screen_.setQuery(text); });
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
    // The group keeps exactly one tab checked, and the handler below depends on that.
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
    // One tab is enough to listen to. Checking the issues tab makes the group uncheck this one, so
    // toggled(false) stands for a switch to issues. Connecting both tabs would report each switch
    // twice.
    connect(projectsTab_, &QPushButton::toggled, this, [this](bool projects) {
        if (!syncing_)
            screen_.setProjectsView(projects);
    });

    // The two pickers share one widget so that render() can hide them together in the projects
    // view.
    filterRow_ = new QWidget(header);
    filterLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, filterRow_);
    filterLayout_->setContentsMargins(0, 0, 0, 0);
    filterLayout_->setSpacing(16);
    // The picker is taken by reference to the pointer, because the lambda creates the combo box
    // and stores it in the member. Neither picker may be used before its column() call. The equal
    // stretch gives both columns the same share of the row.
    const auto column = [this](const QString& caption, QComboBox*& picker) {
        auto* box = new QWidget(filterRow_);
        auto* v = flatColumn(box, 6);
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
    // This item takes index 0, the one render() falls back to when the screen's status is not in
    // the list. The items are added before the signal is connected, so filling the picker does not
    // call setStatus().
    statusPicker_->addItem(tr("All statuses"), QString());
    for (const auto& [value, label] : linearStatuses())
        statusPicker_->addItem(label, value);
    headerLayout->addWidget(filterRow_);
    layout->addWidget(header);
    // render() clears and refills this picker, which moves the current index through -1 and 0. The
    // syncing_ test drops those signals, and the index test drops the "nothing selected" case,
    // which has no item data to read.
    connect(projectPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!syncing_ && index >= 0)
            screen_.setProject(projectPicker_->itemData(index).toString());
    });
    connect(statusPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!syncing_ && index >= 0)
            screen_.setStatus(statusPicker_->itemData(index).toString());
    });

    list_ = new WorkToolList(this);
    list_->setRows(rows_);
    layout->addWidget(list_, 1);
    blocks_ = new WorkToolBlocks(
        {tr("Loading Linear"), tr("Couldn’t load Linear"), tr("Try again"), QStringLiteral("magnifyingglass"),
         tr("No matches"), tr("Try another search, project, or status.")},
        [this] { refresh(); }, this);
    layout->addWidget(blocks_);

    const NativeLinearStore& store = screen_.store();
    // Row changes are applied one by one only while issues are on show. In the projects view the
    // rows are projects, so following these changes would disturb the wrong list; there
    // showEntries() watches projectsRevision() instead.
    connect(&store, &RowsNotifier::rowsChanged, this, [this](const std::vector<RowChange>& changes) {
        if (!screen_.projectsView())
            rows_->follow(changes);
    });
    connect(&store, &ChangeNotifier::changed, this, &NativeLinearView::render);
    // A screen change can switch between issues and projects, and title() depends on that, so the
    // bar is told before the page is redrawn.
    connect(&screen_, &WorkToolScreen::changed, this, [this] {
        emit barChanged();
        render();
    });
    // A tag is a position in either the issues or the projects, depending on the view that built
    // the rows. The view has to be checked here, or a project's position would open an issue.
    connect(list_, &WorkToolList::rowActivated, this, [this](int tag) {
        if (screen_.projectsView())
            screen_.showProjectIssues(tag);
        else
            screen_.openIssue(tag);
    });
    // Only the project rows built in showEntries() carry actions, so this signal needs no check of
    // the view.
    connect(list_, &WorkToolList::actionTriggered, &screen_, &LinearIssuesScreen::projectAction);
    // Showing the paging row is what asks for more issues. render() decides whether that row
    // exists, and so whether loading goes on.
    connect(list_, &WorkToolList::pagingShown, &screen_, &LinearIssuesScreen::more);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &NativeLinearView::refresh);
    // Sets the first direction of the filters; later font changes come through changeEvent().
    // render() has to be last, since it touches every widget created above.
    arrangeFilters();
    render();
}

bool NativeLinearView::filtersStacked() const
{
    // Read from the layout itself, so there is no separate flag to keep in step with
    // arrangeFilters().
    return filterLayout_->direction() == QBoxLayout::TopToBottom;
}

void NativeLinearView::arrangeFilters()
{
    // Large accessibility text leaves too little width for two pickers side by side, so they go
    // one above the other.
    filterLayout_->setDirection(accessibilityTextSize(this) ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void NativeLinearView::changeEvent(QEvent* event)
{
    MiniAppPage::changeEvent(event);
    // A change of text size reaches the widget as a font change, so the filters are arranged again
    // without waiting for a render().
    if (event->type() == QEvent::FontChange)
        arrangeFilters();
}

std::vector<LinearSection> NativeLinearView::sections() const
{
    // Worked out anew from the store and the query on each call; it does not read the rows in the
    // list.
    return linearIssueSections(screen_.store().issues(), screen_.query());
}

// Installs the callbacks that describe the rows, but only when what they were built for has
// changed. render() calls this on every change, and resetting the entries each time would throw
// away the step-by-step updates made by follow().
void NativeLinearView::showEntries()
{
    const NativeLinearStore& store = screen_.store();
    const bool projects = screen_.projectsView();
    // The projects revision counts only in the projects view. With the search "bug" on issues the
    // key is (false, "bug", 0), and it stays so when issues or projects arrive. In the projects
    // view a revision going from 3 to 4 changes the key and rebuilds the rows.
    const auto shown = std::tuple{projects, screen_.query(), projects ? store.projectsRevision() : 0};
    if (shown_ == shown)
        return;
    shown_ = shown;
    // A copy, because the callbacks outlive this call. They keep filtering by the query they were
    // built for until a new query changes the key and replaces them.
    const QString query = screen_.query();
    if (!projects) {
        // One header per section, pushed in section order, so that the group number returned below
        // is also the position of its header.
        std::vector<std::optional<WorkToolRow>> headers;
        for (size_t s = 0; s < linearSectionCount; ++s)
            headers.push_back(WorkToolRow{.kind = WorkToolRow::Kind::header, .title = linearSectionTitle(s)});
        // The callbacks hold the store by reference and read it when called, so they see issues
        // loaded later. The store must therefore outlive the rows, and an index is good only while
        // it is below count().
        rows_->setEntries({.count = [&store] { return store.issues().size(); },
                           .group =
                               [&store, query](size_t i) {
                                   const NativeLinearIssue& issue = store.issues()[i];
                                   // A failed search gives -1, which is no section and leaves the
                                   // issue out. An empty query lets each issue through without
                                   // calling matches().
                                   return query.isEmpty() || issue.matches(query) ? int(linearSectionOf(issue)) : -1;
                               },
                           .row =
                               [&store](size_t i) {
                                   const NativeLinearIssue& issue = store.issues()[i];
                                   WorkToolRow row{.kind = WorkToolRow::Kind::entry,
                                                   .title = issue.title,
                                                   .lines = {issue.identifier, NativeLinearIssueRow::subtitle(issue)},
                                                   .symbol = NativeLinearIssueRow::symbol(issue),
                                                   .tint = NativeLinearIssueRow::symbolColour(issue),
                                                   .accessibleText = issue.identifier + u' ' + issue.title,
                                                   .tag = int(i)};
                                   // An unassigned issue has no initials and no extra spoken text.
                                   // With an assignee the text reads like "AB-7 Fix login,
                                   // Assigned to Ann".
                                   if (issue.assignee) {
                                       row.initials = NativeLinearIssueRow::initials(issue.assignee->name);
                                       row.accessibleText += QStringLiteral(", Assigned to ") + issue.assignee->name;
                                   }
                                   return row;
                               },
                           .headers = std::move(headers)});
        return;
    }
    // Held by reference, so the assistant's name is read when a row is made, not when the
    // callbacks are installed.
    const MiniAppSession& session = screen_.session();
    // Projects have no sections: those that pass the search share group 0, and no headers are
    // given.
    rows_->setEntries({.count = [&store] { return store.projects().size(); },
                       .group =
                           [&store, query](size_t i) {
                               return query.isEmpty() || containsIgnoringCase(store.projects()[i].name, query) ? 0 : -1;
                           },
                       .row =
                           [&store, &session](size_t i) {
                               const NativeLinearProject& p = store.projects()[i];
                               WorkToolRow row{
                                   .kind = WorkToolRow::Kind::entry,
                                   .title = p.name,
                                   .lines = {p.status.name},
                                   .symbol = QStringLiteral("square.stack.3d.up"),
                                   .tint = WorkToolsStyle::linearAccent().current(),
                                   .accessibleText = p.name,
                                   .actions = {AskQuibbButton::label(std::nullopt, session.assistantName())},
                                   .tag = int(i)};
                               // The trim is only a test for blank text. A description of spaces
                               // adds no line, while a real one is added as it stands.
                               if (p.description && !p.description->trimmed().isEmpty())
                                   row.lines << *p.description;
                               if (p.targetDate)
                                   row.lines << tr("Target ") + *p.targetDate;
                               // Appended after the ask action, so that one stays first whether or
                               // not the link passes. A URL that safeLinearURL() turns down gets
                               // no open action.
                               if (safeLinearURL(p.url))
                                   row.actions << tr("Open in Linear");
                               return row;
                           }});
}

// Brings the whole page in line with the screen and store. The controls come first, then the rows,
// then the blocks and the outcome, which depend on the rows or on the loading state.
void NativeLinearView::render()
{
    const NativeLinearStore& store = screen_.store();
    const bool projects = screen_.projectsView();
    const QString& query = screen_.query();
    search_->setPlaceholderText(projects ? tr("Search loaded projects") : tr("Search loaded issues"));
    filterRow_->setVisible(!projects);
    // From here to the reset below, checking a tab or moving a picker emits the same signals as a
    // user's click. Without the flag those would write to the screen in the middle of a redraw,
    // for instance resetting the project when the picker is cleared.
    syncing_ = true;
    (projects ? projectsTab_ : issuesTab_)->setChecked(true);
    // setText() moves the cursor to the end even when the text is the same, so calling it on each
    // render would disturb someone typing in the middle of a word.
    if (search_->text() != query)
        search_->setText(query);
    projectPicker_->clear();
    projectPicker_->addItem(tr("All projects"), QString());
    // The first item added becomes current, so "All projects" stays selected if no id matches. If
    // the chosen project is third in the store, the picker holds 4 items once it is added, and
    // index 3 is selected.
    for (const auto& p : store.projects()) {
        projectPicker_->addItem(p.name, p.id);
        if (p.id == screen_.project())
            projectPicker_->setCurrentIndex(projectPicker_->count() - 1);
    }
    // findData() returns -1 for an unknown status, and max() turns that into item 0, "All
    // statuses".
    statusPicker_->setCurrentIndex(std::max(0, statusPicker_->findData(screen_.status())));
    syncing_ = false;

    // Must come before followedCount() is read below, as it may replace the entries being counted.
    showEntries();
    std::vector<WorkToolRow> tail;
    // After an error the row is held back. Since its appearance triggers more(), leaving it in
    // could start another load straight after a failed one.
    if (!projects && store.hasMore() && !store.error())
        tail.push_back({.kind = WorkToolRow::Kind::paging, .title = tr("Loading more issues")});
    if (projects && store.projectsTruncated())
        tail.push_back(
            {.kind = WorkToolRow::Kind::note, .title = tr("First 100 projects. Open Linear for the full workspace.")});
    if (!query.isEmpty())
        tail.push_back({.kind = WorkToolRow::Kind::note,
                        .title = projects ? tr("Search covers loaded projects.") : tr("Search covers loaded issues.")});
    rows_->setTail(std::move(tail));
    const bool loading = store.loading();
    // Looks at both collections whichever tab is open, so the loading block gives way as soon as
    // either has something.
    const bool nothing = store.issues().empty() && store.projects().empty();
    // The empty state goes by the rows, not by the store. With issues loaded but followedCount()
    // at 0, "nothing" is false and the last argument is still true, so a search without hits gets
    // its message.
    blocks_->show(loading && nothing, store.error(), true, !loading && !store.error() && rows_->followedCount() == 0);

    // Stays unset while loading, and also when there is no error but the screen is not current. An
    // error counts as partial if the screen is current and as error if not. Truncation is tested
    // before emptiness, so a cut-off project list reports partial.
    std::optional<MiniAppLoadVisit::Outcome> outcome;
    if (!loading) {
        if (store.error())
            outcome = screen_.current() ? MiniAppLoadVisit::Outcome::partial : MiniAppLoadVisit::Outcome::error;
        else if (screen_.current())
            outcome = store.projectsTruncated() ? MiniAppLoadVisit::Outcome::partial
                      : nothing                 ? MiniAppLoadVisit::Outcome::empty
                                                : MiniAppLoadVisit::Outcome::ready;
    }
    outcome_.report(this, outcome);
}

// ---- one issue ----

NativeLinearDetailView::NativeLinearDetailView(LinearIssueScreen& screen, QWidget* parent)
    : WorkToolDetailPage(screen, parent), screen_(screen)
{
    // title() shows the issue's identifier once it is loaded, so the bar has to be refreshed when
    // the screen changes.
    connect(&screen_, &WorkToolScreen::changed, this, &MiniAppPage::barChanged);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &NativeLinearDetailView::refresh);
    render();
}

QString NativeLinearDetailView::title() const
{
    // Until an issue is present, the general word stands in for its identifier.
    const auto& issue = screen_.store().issue();
    return issue ? issue->identifier : tr("Issue");
}

void NativeLinearDetailView::hideEvent(QHideEvent* event)
{
    WorkToolDetailPage::hideEvent(event);
    // Tells the screen that its page is no longer visible. This runs on each hide, not just when
    // the page is destroyed.
    screen_.left();
}

void NativeLinearDetailView::build(QVBoxLayout* column)
{
    const NativeLinearIssueStore& store = screen_.store();
    const auto& issue = store.issue();
    // Cleared first because this pass may create neither widget. Without this, statePicker() and
    // saveAction() could return widgets from an earlier build.
    picker_ = nullptr;
    save_ = nullptr;
    const bool saving = store.saving();
    if (issue) {
        QVBoxLayout* header = WorkToolReader::section(column, QString());
        WorkToolReader::text(header, issue->team.name + QStringLiteral(" / ") + issue->identifier, true);
        WorkToolReader::text(header, issue->title, false, true, true);
        if (issue->assignee)
            WorkToolReader::fact(header, tr("Assignee"), issue->assignee->name);
        if (issue->project)
            WorkToolReader::fact(header, tr("Project"), issue->project->name);
        // Priority 0 gets no line; from 1 upwards the label is shown, not the number.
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
        // The items and the selection are set before the signal is connected below, so building
        // the picker is not mistaken for the user picking a state. That is why no syncing flag is
        // needed here.
        for (const auto& state : store.states()) {
            picker_->addItem(state.name, state.id);
            if (state.id == store.selectedState())
                picker_->setCurrentIndex(picker_->count() - 1);
        }
        picker_->setEnabled(screen_.canChange());
        connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
            // The lambda reads the member, not the sender, so the null test covers a signal that
            // arrives after a new build has cleared it.
            if (picker_ && index >= 0)
                screen_.pickState(picker_->itemData(index).toString());
        });
        status->addWidget(picker_);
        // save_ stays null when the screen offers no save, so users of saveAction() have to allow
        // for that.
        if (screen_.offersSave()) {
            save_ = new MiniDesignAction(tr("Save status"), std::nullopt, MiniDesignActionKind::primary, saving,
                                         std::nullopt, std::nullopt, [this] { screen_.save(); });
            save_->setEnabled(screen_.canChange());
            status->addWidget(save_);
        }
        if (store.notice())
            status->addWidget(
                new MiniDesignNotice(tr("Status updated"), *store.notice(), QStringLiteral("checkmark.circle")));

        QVBoxLayout* description = WorkToolReader::section(column, tr("Description"));
        WorkToolReader::text(description, issue->description.value_or(tr("No description added.")), false, false, true);

        // An optional: the buttons that need it are created only if it holds a value, and they
        // copy it. That is why their handlers can dereference it unchecked, even after the store's
        // issue has changed.
        const auto link = safeLinearURL(issue->url);
        QVBoxLayout* actions = WorkToolReader::section(column, QString());
        // Asking and opening are disabled during a save, in line with allowsBack(), which refuses
        // to leave the page for as long.
        WorkToolReader::askButton(actions, screen_.session(), [this] { screen_.ask(); })->setEnabled(!saving);
        if (link) {
            auto* open = new MiniDesignAction(tr("Open in Linear"), QStringLiteral("arrow.up.right"),
                                              MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                              [this, link] { screen_.open(*link); });
            open->setEnabled(!saving);
            actions->addWidget(open);
        }

        QVBoxLayout* comments = WorkToolReader::section(column, tr("Comments"));
        // Comments that are absent and a list with no entries lead to the same message.
        if (issue->comments && !issue->comments->nodes.empty()) {
            for (const auto& comment : issue->comments->nodes) {
                WorkToolReader::text(comments, comment.user ? comment.user->name : tr("Unknown author"), false);
                WorkToolReader::text(comments, comment.body, true, false, true);
            }
        } else {
            WorkToolReader::text(comments, tr("No comments returned."), true);
        }
        // Further comments are not loaded into this page. The button opens the issue in Linear, so
        // it needs both a next page and an accepted link.
        if (issue->comments && issue->comments->pageInfo.hasNextPage && link) {
            auto* more = new MiniDesignAction(tr("Read more comments in Linear"), QStringLiteral("arrow.up.right"),
                                              MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                              [this, link] { screen_.open(*link); });
            more->setEnabled(!saving);
            comments->addWidget(more);
        }
    } else if (store.loading()) {
        column->addWidget(new MiniDesignLoading(tr("Loading issue"), 4));
    }
    // Not part of the chain above: an error, such as one after a failed save or reload, is added
    // below whatever is already shown. The retry button is disabled while a save is running.
    if (store.error()) {
        column->addWidget(new MiniDesignNotice(tr("Issue needs attention"), *store.error(),
                                               QStringLiteral("exclamationmark.circle")));
        auto* again = new MiniDesignAction(tr("Refresh issue"), std::nullopt, MiniDesignActionKind::secondary, false,
                                           std::nullopt, std::nullopt, [this] { retry(); });
        again->setEnabled(!saving);
        column->addWidget(again);
    }
}

} // namespace tessary
