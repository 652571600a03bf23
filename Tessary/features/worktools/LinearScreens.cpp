/*
 * Drives Linear's list of issues or projects and the page of a single issue. The list screen keeps
 * the filters and puts them into both the request key and the load, which must agree. Opening an
 * issue hands its page a callback, through which storeChanged reports each new state so that the
 * list can update its row without reading again. On the issue page a state is first picked and
 * then saved, and both steps are refused while the store is busy or still needs a readback.
 */
#include "Tessary/features/worktools/LinearScreens.h"

#include "Tessary/features/worktools/ui/LinearViews.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <utility>

namespace tessary {

// ---- issues and projects ----

LinearIssuesScreen::LinearIssuesScreen(WorkToolsSession& session)
    : WorkToolListScreen(session, {}, session.linear()) { }

MiniAppPage* LinearIssuesScreen::page(WorkToolsSession& session)
{
    return pageOf<NativeLinearView>(new LinearIssuesScreen(session));
}

// The projects view asks without filters, whatever is selected. With project "p1" chosen, the key
// is made from the token and two empty strings there, and from the token, "p1" and the status once
// the issues are back.
QString LinearIssuesScreen::readKey() const
{
    return projectsView_ ? NativeLinearStore::requestKey(session().tokenText(), {}, {})
                         : NativeLinearStore::requestKey(session().tokenText(), project_, status_);
}

void LinearIssuesScreen::loadFor(const QString& token, bool more, bool skipIfLoaded, CancellationToken cancel)
{
    // Must choose the filters exactly as readKey does; otherwise the answer would belong to
    // another key than the one being waited for.
    store_->load(token, projectsView_ ? QString() : project_, projectsView_ ? QString() : status_, more, skipIfLoaded,
                 std::move(cancel));
}

void LinearIssuesScreen::more()
{
    load(true, false);
}

void LinearIssuesScreen::setProjectsView(bool projects)
{
    refilter(projectsView_, projects);
}

void LinearIssuesScreen::setProject(const QString& id)
{
    refilter(project_, id);
}

void LinearIssuesScreen::setStatus(const QString& status)
{
    refilter(status_, status);
}

void LinearIssuesScreen::setQuery(const QString& query)
{
    assign(query_, query);
}

// The project id and status were chosen under the old account and would go into the next request,
// so they are cleared before the view is told to redraw.
void LinearIssuesScreen::accountReset()
{
    WorkToolListScreen::accountReset();
    project_.clear();
    status_.clear();
    emit changed();
}

void LinearIssuesScreen::projectAction(int index, int action)
{
    const NativeLinearProject* p = rowAt(store_->projects(), index);
    if (!p)
        return;
    // Any action other than 0 opens the project's address, and only if safeLinearURL accepts it;
    // otherwise nothing happens.
    if (action == 0)
        session().ask(p->handoff());
    else if (const auto address = safeLinearURL(p->url))
        session().open(*address);
}

void LinearIssuesScreen::showProjectIssues(int index)
{
    const NativeLinearProject* p = rowAt(store_->projects(), index);
    if (!p)
        return;
    // The fields are set directly, not through their setters, so that one signal and one keyed run
    // see the finished combination instead of one for each change. The status filter is kept and
    // still narrows the project's issues.
    project_ = p->id;
    projectsView_ = false;
    query_.clear();
    emit changed();
    runKeyed();
}

void LinearIssuesScreen::openIssue(int index)
{
    const auto* row = rowAt(store_->issues(), index);
    if (!row)
        return;
    // The issue page may report a change after this screen is gone, hence the guarded pointer. The
    // filters are read when the report arrives, not when the page was opened.
    const QPointer<LinearIssuesScreen> self(this);
    push(LinearIssueScreen::page(
        row->id, session(),
        [self](const NativeLinearIssue& issue) {
            if (self)
                self->store_->update(issue, self->project_, self->status_);
        },
        passAccessLost(&NativeLinearStore::loseAccess)));
}

// ---- one issue ----

LinearIssueScreen::LinearIssueScreen(QString id, WorkToolsSession& session,
                                     std::function<void(const NativeLinearIssue&)> onChanged,
                                     std::function<void()> onAccessLost)
    : WorkToolEntryScreenOf(session, std::move(onAccessLost), session.linear()), id_(std::move(id)),
      onChanged_(std::move(onChanged))
{
}

MiniAppPage* LinearIssueScreen::page(QString id, WorkToolsSession& session,
                                     std::function<void(const NativeLinearIssue&)> onChanged,
                                     std::function<void()> onAccessLost)
{
    return pageOf<NativeLinearDetailView>(
        new LinearIssueScreen(std::move(id), session, std::move(onChanged), std::move(onAccessLost)));
}

// True only when an issue is loaded and the picked state differs from its own: with the issue in
// "s1", picking "s2" offers the save and picking "s1" again withdraws it.
bool LinearIssueScreen::offersSave() const
{
    return store_->issue() && store_->selectedState() != store_->issue()->state.id;
}

bool LinearIssueScreen::canChange() const
{
    return !store_->loading() && !store_->saving() && !store_->needsReadback();
}

void LinearIssueScreen::pickState(const QString& id)
{
    if (canChange())
        store_->setSelectedState(id);
}

void LinearIssueScreen::save()
{
    // The checks are repeated here so that a call that does not come from a visible button is
    // refused too. A missing token ends it silently.
    const auto token = session().token();
    if (!token || !offersSave() || !canChange())
        return;
    // Not tied to the page: leaving it resets the store, which drops the answer.
    store_->saveStatus(*token);
}

void LinearIssueScreen::ask()
{
    if (store_->issue())
        session().ask(store_->issue()->handoff());
}

void LinearIssueScreen::left()
{
    store_->reset();
}

// A first read takes the base class's route with the cancellation token. A repeated one goes
// straight to the store without that token, and does nothing when there is no session token.
void LinearIssueScreen::read(bool again, CancellationToken cancel)
{
    if (!again) {
        WorkToolEntryScreen::read(false, std::move(cancel));
    } else if (const auto token = session().token()) {
        store_->load(id_, *token);
    }
}

void LinearIssueScreen::startLoad(const QString& token, CancellationToken cancel)
{
    store_->load(id_, token, std::move(cancel));
}

void LinearIssueScreen::storeChanged()
{
    const auto& issue = store_->issue();
    // The list learns every new state of the issue; a cleared issue starts the count again.
    if (issue && issue->state.id != shownState_) {
        // Recorded before the callback runs, so a store change set off by the callback does not
        // report the same state twice. A first load with "s1" is reported, further changes with
        // "s1" are not, and a later "s2" is reported again.
        shownState_ = issue->state.id;
        if (onChanged_)
            onChanged_(*issue);
    } else if (!issue) {
        shownState_.reset();
    }
    WorkToolEntryScreenOf::storeChanged();
}

} // namespace tessary
