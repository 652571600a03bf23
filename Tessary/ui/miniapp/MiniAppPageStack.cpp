/*
 * Keeps a vector of entries in step with a stacked widget and shows one bar for whichever page is
 * on top. Pushes and removals change the entries, then call syncBar, which works out the title,
 * back control, side items and window back action afresh from the current state. Stacks can stand
 * inside each other's pages: an inner one hides its bar and hands the work outwards, while the
 * outermost looks inwards for the page to name and the stack to go back in. Back requests from the
 * button and keys meet in goBack, which may pass them inwards or to the page before pop runs.
 */
#include "Tessary/ui/miniapp/MiniAppPageStack.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tessary {

// Builds the bar and the page area but leaves entries_ empty. syncBar and top() read the last
// entry unchecked, so the public constructors delegate here and then call setRoot.
MiniAppPageStack::MiniAppPageStack(QWidget* parent) : QWidget(parent)
{
    auto* column = flatColumn(this, 0);
    barBox_ = new QWidget(this);
    auto* barBox = barBox_;
    bar_ = new QHBoxLayout(barBox);
    bar_->setContentsMargins(Metrics::barMargins);
    leadingBox_ = new QWidget(barBox);
    auto* leading = flatRow(leadingBox_, 8);
    back_ = kitBackButton(QString(), leadingBox_);
    back_->setObjectName(QStringLiteral("back"));
    connect(back_, &QAbstractButton::clicked, this, &MiniAppPageStack::goBack);
    leading->addWidget(back_);
    leading->addStretch(1);
    title_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                 Palette::primaryText(), barBox);
    title_->setAlignment(Qt::AlignCenter);
    trailingBox_ = new QWidget(barBox);
    auto* trailingRow = flatRow(trailingBox_, 8);
    trailingRow->addStretch(1);
    // The page's item gets a slot of its own inside the trailing row, so the manage button added
    // later keeps its place after it however often the item changes.
    trailingSlot_ = new QWidget(trailingBox_);
    auto* trailing = new QHBoxLayout(trailingSlot_);
    trailing->setContentsMargins(0, 0, 0, 0);
    trailingRow->addWidget(trailingSlot_);
    bar_->addWidget(leadingBox_, 0);
    bar_->addWidget(title_, 1);
    bar_->addWidget(trailingBox_, 0);
    bar_->setSpacing(8);
    column->addWidget(barBox);
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_, 1);
}

MiniAppPageStack::MiniAppPageStack(QWidget* root, QString title, QWidget* parent) : MiniAppPageStack(parent)
{
    setRoot(root, std::move(title));
}

MiniAppPageStack::MiniAppPageStack(MiniAppPage* root, QWidget* parent) : MiniAppPageStack(parent)
{
    // The root names itself through title(), so setRoot gets an empty one, and barChanged brings
    // later changes to the bar.
    connect(root, &MiniAppPage::barChanged, this, &MiniAppPageStack::syncBar);
    setRoot(root, QString());
}

MiniAppPageStack::~MiniAppPageStack()
{
    // The back action that syncBar gives the window captures this, so it is withdrawn before the
    // object goes.
    if (NavigationStack* navigation = NavigationStack::of(this))
        navigation->clearInnerPage(this);
    // The lent item goes back to its bar before this one goes, unless that bar is going too.
    if (auto* host = qobject_cast<NavigationStack*>(host_.data()))
        host->clearBarOwner(this);
}

void MiniAppPageStack::setRoot(QWidget* root, QString title)
{
    root->setParent(pages_);
    // The first widget added to a QStackedWidget becomes its current one, so setCurrentWidget is
    // not needed; topChanged is not emitted for the root.
    pages_->addWidget(root);
    entries_.push_back({root, std::move(title), nullptr});
    syncBar();
}

void MiniAppPageStack::push(QWidget* page, QString title, QWidget* trailing)
{
    if (!page)
        return;
    // Only parented here: syncBar lays the item out and shows it. A MiniAppPage passed to this
    // overload shows its own title() and barItem() instead of these arguments.
    if (trailing)
        trailing->setParent(trailingSlot_);
    pushEntry({page, std::move(title), trailing});
}

void MiniAppPageStack::push(MiniAppPage* page)
{
    if (!page)
        return;
    connect(page, &MiniAppPage::barChanged, this, &MiniAppPageStack::syncBar);
    pushEntry({page, QString(), nullptr});
}

void MiniAppPageStack::pushEntry(Entry entry)
{
    // Read before the entry is moved into the vector, which may leave entry.page empty.
    QWidget* page = entry.page;
    page->setParent(pages_);
    pages_->addWidget(page);
    entries_.push_back(std::move(entry));
    pages_->setCurrentWidget(page);
    syncBar();
    // Emitted last, so a listener finds the entries and the shown bar already updated.
    emit topChanged();
}

MiniAppPage* MiniAppPageStack::rootBack() const
{
    auto* first = entries_.size() == 1 ? qobject_cast<MiniAppPage*>(entries_.front().page.data()) : nullptr;
    return first && first->backTo() ? first : nullptr;
}

// Alone on the stack, the first page can be left only if it names a place in backTo(). Above it a
// plain widget can always be left, while a MiniAppPage decides through allowsBack().
bool MiniAppPageStack::canGoBack() const
{
    if (entries_.size() <= 1)
        return rootBack() != nullptr;
    const auto* page = qobject_cast<const MiniAppPage*>(top());
    return !page || page->allowsBack();
}

void MiniAppPageStack::pop()
{
    if (!canGoBack())
        return;
    // A lone first page is not removed but told to go back by itself. Past this branch there are
    // at least two entries, which removeTop relies on.
    if (MiniAppPage* first = rootBack()) {
        first->goBack();
        return;
    }
    if (sheet_ && top() == sheet_) {
        // sheet_ is cleared before removeTop, so listeners to topChanged no longer see the sheet.
        // The callback is taken out of its field before it runs, so it runs once and may present
        // another sheet whose own callback then stays in place.
        sheet_ = nullptr;
        removeTop();
        if (auto dismissed = std::exchange(dismissed_, {}))
            dismissed();
        return;
    }
    removeTop();
}

void MiniAppPageStack::goBack()
{
    // A stack standing in the top page goes back first, while it has a page to go back from.
    if (MiniAppPageStack* backs = backStack(); backs != this) {
        // This ends after one hop: the chosen stack is the innermost that can go back, so its own
        // backStack() returns itself.
        backs->goBack();
        return;
    }
    // takeBack() is asked here and not in pop(), so popTo() and direct calls to pop() do not offer
    // the page the request.
    if (auto* page = entries_.size() > 1 ? qobject_cast<MiniAppPage*>(top()) : nullptr; page && page->takeBack())
        return;
    pop();
}

void MiniAppPageStack::removeTop()
{
    // Copied out because pop_back destroys the entry. Two entries are needed, since the one left
    // is read below. A page or item already deleted elsewhere reads as null and is skipped.
    Entry gone = entries_.back();
    entries_.pop_back();
    if (gone.trailing) {
        gone.trailing->hide();
        gone.trailing->deleteLater();
    }
    if (gone.page) {
        pages_->removeWidget(gone.page);
        gone.page->hide();
        // deleteLater lets a handler of the page that led here return before the page is
        // destroyed.
        gone.page->deleteLater();
    }
    pages_->setCurrentWidget(entries_.back().page);
    // The page's own bar item goes back to the page, and with it.
    syncBar();
    emit topChanged();
}

void MiniAppPageStack::popTo(QWidget* page)
{
    // Looked up first, as a page that is not on the stack would otherwise pop as far as allowed.
    // With A, B, C, D on the stack, popTo(B) removes D and then C; if C does not allow going back,
    // the loop stops there.
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [page](const Entry& e) { return e.page == page; });
    if (found == entries_.end())
        return;
    while (entries_.back().page != page && canGoBack())
        pop();
}

// Matters for plain widgets, since a MiniAppPage's title() wins over the stored one. A covered
// page's title counts too: it can name the back control of the page above.
void MiniAppPageStack::setTitle(QWidget* page, const QString& title)
{
    for (Entry& e : entries_)
        if (e.page == page)
            e.title = title;
    syncBar();
}

void MiniAppPageStack::setBackPlace(std::optional<MiniAppBackPlace> place)
{
    backPlace_ = std::move(place);
    syncBar();
}

bool MiniAppPageStack::holds(const QWidget* page) const
{
    return page && std::any_of(entries_.begin(), entries_.end(), [page](const Entry& e) { return e.page == page; });
}

// The item replaced is deleted, and index 0 puts the new one before the back button. nullptr just
// removes the old one.
void MiniAppPageStack::setRootLeading(QWidget* item)
{
    if (rootLeading_)
        rootLeading_->deleteLater();
    rootLeading_ = item;
    if (item) {
        item->setParent(leadingBox_);
        static_cast<QHBoxLayout*>(leadingBox_->layout())->insertWidget(0, item);
    }
    syncBar();
}

// Unlike setRootLeading this does not delete the earlier item: it is only taken out of the layout,
// and its parent is left for the lender to change.
void MiniAppPageStack::lendLeading(QWidget* item)
{
    if (lent_ == item)
        return;
    if (lent_)
        leadingBox_->layout()->removeWidget(lent_);
    lent_ = item;
    if (item) {
        item->setParent(leadingBox_);
        static_cast<QHBoxLayout*>(leadingBox_->layout())->insertWidget(0, item);
    }
    syncBar();
}

void MiniAppPageStack::setManageLink(const QString& label, std::function<QWidget*(QWidget* parent)> make)
{
    // The button is made on the first call; later calls swap the maker and the label.
    makeManage_ = std::move(make);
    if (!manage_) {
        manage_ = new QToolButton(trailingBox_);
        manage_->setAutoRaise(true);
        setSymbolIcon(manage_, QStringLiteral("ellipsis.circle"), Palette::label(), 16);
        connect(manage_, &QToolButton::clicked, this, &MiniAppPageStack::openManagePage);
        trailingBox_->layout()->addWidget(manage_);
    }
    manage_->setAccessibleName(label);
    manage_->setToolTip(label);
    syncBar();
}

void MiniAppPageStack::openManagePage()
{
    if (!makeManage_)
        return;
    // The connection page names itself.
    QWidget* page = makeManage_(pages_);
    // push ignores null, so a maker that returns no page leaves the stack as it was.
    push(page, page ? page->windowTitle() : QString());
}

void MiniAppPageStack::presentSheet(QWidget* sheet, std::function<void()> dismissed)
{
    if (!sheet)
        return;
    // One sheet is tracked at a time. The earlier one must leave before the fields take the new
    // pair, or dropSheet would clear the new callback and look for the wrong page.
    dropSheet();
    sheet_ = sheet;
    dismissed_ = std::move(dismissed);
    // The MiniAppPage overload also connects barChanged, so a sheet that changes its title or item
    // updates the bar.
    if (auto* page = qobject_cast<MiniAppPage*>(sheet))
        push(page);
    else
        push(sheet, QString());
}

void MiniAppPageStack::dropSheet()
{
    if (!sheet_)
        return;
    dismissed_ = {};
    // removeTop is used instead of pop, so pages that do not allow going back are removed too. The
    // size checks keep the root in place.
    QWidget* sheet = std::exchange(sheet_, nullptr);
    // Whatever was pushed over the sheet goes with it.
    while (entries_.size() > 1 && entries_.back().page != sheet)
        removeTop();
    if (entries_.size() > 1)
        removeTop();
}

QWidget* MiniAppPageStack::top() const
{
    return entries_.back().page;
}

QWidget* MiniAppPageStack::root() const
{
    return entries_.front().page;
}

QString MiniAppPageStack::title() const
{
    return title_->text();
}

MiniAppPageStack* MiniAppPageStack::outer() const
{
    for (QWidget* w = parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* stack = qobject_cast<MiniAppPageStack*>(w))
            return stack;
    return nullptr;
}

MiniAppPageStack* MiniAppPageStack::innerStack() const
{
    QWidget* top = entries_.back().page;
    if (!top)
        return nullptr;
    if (auto* stack = qobject_cast<MiniAppPageStack*>(top))
        return stack;
    // findChildren reaches stacks at any depth; the outer() test picks one nested directly in this
    // stack and passes over those nested deeper.
    for (MiniAppPageStack* stack : top->findChildren<MiniAppPageStack*>())
        if (stack->outer() == this)
            return stack;
    return nullptr;
}

MiniAppPageStack* MiniAppPageStack::backStack()
{
    MiniAppPageStack* backs = this;
    // The last match on the way inwards wins. With three pages here, a lone page without a back
    // place in the next stack and two plain pages in the innermost, the innermost is returned.
    for (MiniAppPageStack* s = innerStack(); s; s = s->innerStack())
        if (s->canGoBack())
            backs = s;
    return backs;
}

void MiniAppPageStack::syncBar()
{
    // A stack standing in another's page (a feature's own pages opened from another mini app) shows
    // its pages under that stack's bar, the window's one bar.
    if (MiniAppPageStack* host = outer()) {
        // This stack lets go of the window's back action and bar before the outer one syncs, so
        // the outer one can take them over.
        barBox_->hide();
        if (NavigationStack* navigation = NavigationStack::of(this))
            navigation->clearInnerPage(this);
        if (auto* window = qobject_cast<NavigationStack*>(host_.data()))
            window->clearBarOwner(this);
        host_ = nullptr;
        host->syncBar();
        return;
    }
    barBox_->show();
    const auto titleOf = [](const Entry& e) {
        const auto* page = qobject_cast<const MiniAppPage*>(e.page.data());
        return page ? page->title() : e.title;
    };
    // The bar names the top page of the innermost stack, and goes back in the innermost one that can.
    MiniAppPageStack* named = this;
    while (MiniAppPageStack* inner = named->innerStack())
        named = inner;
    MiniAppPageStack* backs = backStack();
    const Entry& top = named->entries_.back();
    auto* topPage = qobject_cast<MiniAppPage*>(top.page.data());
    auto* backFrom = qobject_cast<MiniAppPage*>(backs->entries_.back().page.data());
    const bool pushed = backs->entries_.size() > 1;
    // True with this stack on its first page and no stack inside it able to go back.
    const bool overFirst = !pushed && backs == this;
    const MiniAppPage* first = backs->rootBack();
    // A sheet that carries its own way out in the bar (its "Done") is left by that, or by Escape: no back
    // place beside it.
    const bool sheetLeavesItself =
        backs->sheet_ && backs->top() == backs->sheet_ && backFrom && backFrom->barItem() && !backFrom->backPlace();
    back_->setVisible(backs->canGoBack() && !sheetLeavesItself);
    if (rootLeading_)
        rootLeading_->setVisible(overFirst && !lent_);
    // The window's close button on the first page; its back control when this stack is a pushed page.
    if (lent_)
        lent_->setVisible(overFirst && !first);
    if (manage_)
        manage_->setVisible(overFirst && makeManage_);
    // For a pushed page its own back place comes first, then the stack's, then the plain chevron
    // look.
    std::optional<MiniAppBackPlace> place = pushed && backFrom ? backFrom->backPlace() : std::nullopt;
    if (!place && pushed)
        place = backs->backPlace_;
    const QString shownTitle = titleOf(top);
    if (place) {
        // Both branches set symbol, ink, accessible name and text, because the one button is
        // reused and would otherwise keep the look of the previous page.
        back_->setSymbol(place->symbol);
        back_->setInk(place->ink.value_or(Palette::kitInk()));
        back_->setAccessibleName(place->accessibleName.isEmpty() ? tr("Back") : place->accessibleName);
        kitBackTo(back_, place->text);
    } else {
        // The one back look of every mini app: the chevron and the name of the place it goes back to.
        // A place named as the page on top reads "Back", so the bar does not say one name twice.
        QString to = pushed  ? titleOf(backs->entries_[backs->entries_.size() - 2])
                     : first ? *first->backTo()
                             : QString();
        if (to.isEmpty() || to == shownTitle)
            to = tr("Back");
        back_->setSymbol(QStringLiteral("chevron.left"));
        back_->setInk(Palette::kitInk());
        back_->setAccessibleName(tr("Back"));
        kitBackTo(back_, to);
    }
    back_->setEnabled(!place || place->enabled);
    title_->setText(shownTitle);

    QWidget* trailing = topPage ? topPage->barItem() : top.trailing.data();
    if (shownTrailing_ && shownTrailing_ != trailing) {
        shownTrailing_->hide();
        // A page's own item goes back to its page while another page is on top, and goes with it.
        if (trailingOwner_)
            shownTrailing_->setParent(trailingOwner_);
    }
    if (trailing) {
        // syncBar runs often, so the item is added only when the slot does not hold it yet. An
        // item given back to its page has left the layout and is added again here.
        if (trailingSlot_->layout()->indexOf(trailing) < 0)
            trailingSlot_->layout()->addWidget(trailing);
        trailing->show();
    }
    shownTrailing_ = trailing;
    trailingOwner_ = topPage;

    // Has to follow the changes of visibility and text above, since it measures the items as they
    // now stand.
    centreTitle();

    // The window's back action (Escape) goes back a page here first; this bar is the window's one bar.
    if (NavigationStack* navigation = NavigationStack::of(this)) {
        if (!overFirst || first)
            navigation->setInnerPage(this, {.back = [this] { goBack(); }, .ownBar = true});
        else
            navigation->clearInnerPage(this);
        if (navigation != host_) {
            if (auto* host = qobject_cast<NavigationStack*>(host_.data()))
                host->clearBarOwner(this);
            // Set before setBarOwner: should that call lend an item at once, the nested syncBar
            // finds host_ up to date and does not register again.
            host_ = navigation;
            navigation->setBarOwner(this, [this](QWidget* item) { lendLeading(item); });
        }
    }
}

void MiniAppPageStack::centreTitle()
{
    // Adds up the shown items and the gaps between them. An empty trailing slot is not hidden but
    // has no width, so it adds no gap either.
    const auto side = [](const QWidget* box) {
        int width = 0;
        int shown = 0;
        for (const QWidget* item : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!item->isHidden() && item->sizeHint().width() > 0) {
                width += item->sizeHint().width();
                ++shown;
            }
        return width + std::max(0, shown - 1) * box->layout()->spacing();
    };
    const int room = std::max(side(leadingBox_), side(trailingBox_));
    const QMargins margins = bar_->contentsMargins();
    // Uneven margins are made up for in the boxes. With sides of 92 and 30 and margins of 12 left
    // and 20 right, the leading box gets 92 + 8 = 100 and the trailing one 92, so 112 is taken on
    // both sides of the title.
    leadingBox_->setFixedWidth(room + std::max(0, margins.right() - margins.left()));
    trailingBox_->setFixedWidth(room + std::max(0, margins.left() - margins.right()));
}

void MiniAppPageStack::keyPressEvent(QKeyEvent* event)
{
    if (!event->matches(QKeySequence::Cancel) && !event->matches(QKeySequence::Back)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // On the first page the key is not taken, unless the page has a place to go back from:
    // whoever holds the mini app closes it.
    if (entries_.size() <= 1 && !rootBack()) {
        event->ignore();
        return;
    }
    // Accepted even if the top page refuses to be left, so the key does not travel on and close
    // the mini app.
    goBack();
    event->accept();
}

void MiniAppPageStack::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The parents decide whether an outer stack or a navigation stack exists, and they may have
    // changed since the last sync.
    syncBar();
    // Shown again after the mini app was put away: a first page that reads refreshes once.
    if (std::exchange(putAway_, false))
        if (auto* first = qobject_cast<MiniAppPage*>(root()))
            first->refresh();
}

void MiniAppPageStack::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, such as minimising, and does not count as
    // putting the mini app away.
    if (!event->spontaneous())
        putAway_ = true;
}

KitSheet* MiniAppPageStack::openInSheet(QWidget* page, const QString& title, QWidget* over)
{
    auto* sheet = new KitSheet(over->window(), QSize(720, 760));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(title);
    sheet->setAccessibleName(title);
    auto* pages = new MiniAppPageStack(page, title, sheet);
    // The way out is set up before it is fetched; setRootLeading then moves it into the stack's
    // bar, where syncBar hides it while a page is pushed.
    sheet->setWayOut(QStringLiteral("Done"));
    pages->setRootLeading(sheet->wayOut());
    sheet->setBarShown(false);
    sheet->setContent(pages, KitSheet::Content::fills);
    sheet->open();
    return sheet;
}

// The search starts at the parent, so a stack passed in yields the one around it, not itself.
// Unlike outer() it does not stop at a window's edge.
MiniAppPageStack* MiniAppPageStack::of(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<MiniAppPageStack*>(w))
            return stack;
    return nullptr;
}

} // namespace tessary
