/*
 * Shows a root page and the pages pushed over it under one shared bar. The path and the list of
 * pushed widgets grow and shrink together, with the root in neither. Changes to pages, inner pages
 * and bar owners end in syncBar, which derives the whole bar again from the current state. Titles
 * come from the pages' window titles, watched by an event filter. A page can lay an inner page
 * over itself, which takes the back press first, or own a bar, which borrows this one's leading
 * item.
 */
#include "Tessary/ui/navigation/NavigationStack.h"

#include "TessaryCore/base/WidgetEnvironment.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tessary {

namespace {

constexpr const char* kProperty = "tessary.navigationStack";

// The bar: the theme's background with a hairline under it.
class NavigationBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::background().current());
        // Painted after the background, which would otherwise cover it; in the 44 high bar it is
        // pixel row 43.
        painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::separator().current());
    }
};

} // namespace

NavigationStack::NavigationStack(QWidget* root, PageFactory pages, Bar bar, QWidget* parent)
    : QWidget(parent), pages_(std::move(pages)), barMode_(bar), root_(root)
{
    // The entry that of() looks up.
    environment::put(this, kProperty, this);
    auto* column = flatColumn(this, 0);

    bar_ = new NavigationBar(this);
    bar_->setFixedHeight(44);
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(8, 0, 8, 0);
    // The back place every mini app's bar has, in the window's tint.
    back_ = kitBackButton(tr("Back"), bar_, Palette::accent());
    back_->setObjectName(QStringLiteral("navigation-back"));
    connect(back_, &QAbstractButton::clicked, this, &NavigationStack::goBack);
    // The title as a mini app's own bar sets it: every bar of the window reads alike.
    title_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                 Palette::primaryText(), bar_);
    title_->setWordWrap(false);
    title_->setAlignment(Qt::AlignCenter);
    // The leading and trailing items stand in boxes of one width, so the title stays centred.
    leading_ = new QWidget(bar_);
    auto* leadingRow = new QHBoxLayout(leading_);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    // Moved from the bar into the leading box, so that its width counts towards the box that
    // balances the trailing side.
    back_->setParent(leading_);
    leadingRow->addWidget(back_);
    leadingRow->addStretch(1);
    row->addWidget(leading_);
    row->addWidget(title_, 1);
    trailing_ = new QWidget(bar_);
    auto* trailingRow = new QHBoxLayout(trailing_);
    // As far in from the edge as the back control's chevron: a text item has no padding of its own.
    trailingRow->setContentsMargins(0, 0, 8, 0);
    trailingRow->addStretch(1);
    row->addWidget(trailing_);
    column->addWidget(bar_);

    stack_ = new QStackedWidget(this);
    root_->setParent(stack_);
    stack_->addWidget(root_);
    // Root and pushed pages are both watched, so a title set later still reaches the bar.
    root_->installEventFilter(this);
    column->addWidget(stack_, 1);
    syncBar();
}

QWidget* NavigationStack::topPage() const
{
    return pushed_.isEmpty() ? root_ : pushed_.last();
}

QString NavigationStack::title() const
{
    return topPage()->windowTitle();
}

void NavigationStack::setRootLeadingItem(QWidget* item)
{
    rootLeading_ = item;
    item->setParent(leading_);
    // Placed ahead of the back control; syncBar shows one or the other, depending on whether there
    // is something to go back to.
    static_cast<QHBoxLayout*>(leading_->layout())->insertWidget(0, item);
    syncBar();
}

void NavigationStack::setRootTrailingItem(QWidget* item)
{
    rootTrailing_ = item;
    item->setParent(trailing_);
    static_cast<QHBoxLayout*>(trailing_->layout())->addWidget(item);
    syncBar();
}

void NavigationStack::setTrailingItem(QWidget* page, QWidget* item)
{
    // Keeps one entry per page and sweeps out those whose page has died.
    pageTrailing_.removeIf([page](const auto& entry) { return !entry.first || entry.first == page; });
    item->setParent(trailing_);
    static_cast<QHBoxLayout*>(trailing_->layout())->addWidget(item);
    // The item lives in the bar and not in the page, so the page's end has to take it along.
    connect(page, &QObject::destroyed, item, &QObject::deleteLater);
    pageTrailing_.append({QPointer<QWidget>(page), QPointer<QWidget>(item)});
    syncBar();
}

// Pages in the common start of both paths keep their widgets and their state. Going from A, B, C
// to A, B, D gives shared = 2: C is dropped and D is built. Unlike push and pop, this emits no
// pathChanged.
void NavigationStack::setPath(const QList<NavigationEntry>& path)
{
    qsizetype shared = 0;
    while (shared < path.size() && shared < qsizetype(path_.size()) && path[shared] == path_[size_t(shared)])
        ++shared;
    truncate(shared);
    for (qsizetype i = shared; i < path.size(); ++i)
        append(path[i]);
    syncBar();
}

void NavigationStack::push(const NavigationEntry& entry)
{
    append(entry);
    syncBar();
    emit pathChanged();
}

void NavigationStack::pop()
{
    if (path_.empty())
        return;
    truncate(qsizetype(path_.size()) - 1);
    syncBar();
    emit pathChanged();
}

void NavigationStack::goBack()
{
    // An inner page takes the back press alone: with its back hidden nothing happens, and the page
    // beneath is not popped either.
    if (const InnerPage* inner = innerPage()) {
        if (!inner->backHidden && inner->back)
            inner->back();
        return;
    }
    QWidget* top = topPage();
    // Guards on the top page or on widgets inside it are asked, and one refusal is enough. Guards
    // of covered pages are passed over, and pop() called directly asks none.
    for (const auto& [widget, allowsBack] : std::as_const(backGuards_))
        if (widget && (widget == top || top->isAncestorOf(widget)) && allowsBack && !allowsBack())
            return;
    pop();
}

void NavigationStack::setBackGuard(QWidget* page, std::function<bool()> allowsBack)
{
    backGuards_.removeIf([page](const auto& guard) { return !guard.first || guard.first == page; });
    backGuards_.append({QPointer<QWidget>(page), std::move(allowsBack)});
}

void NavigationStack::setInnerPage(QWidget* owner, InnerPage page)
{
    // Runs the first time an item is handed in; a repeated call with the same one must not add it
    // to the row or connect it again.
    if (page.trailing && page.trailing->parent() != trailing_) {
        page.trailing->setParent(trailing_);
        static_cast<QHBoxLayout*>(trailing_->layout())->addWidget(page.trailing);
        connect(owner, &QObject::destroyed, page.trailing, &QObject::deleteLater);
    }
    std::erase_if(inners_, [](const Inner& inner) { return !inner.owner; });
    const auto same =
        std::find_if(inners_.begin(), inners_.end(), [owner](const Inner& i) { return i.owner == owner; });
    if (same == inners_.end()) {
        inners_.push_back({QPointer<QWidget>(owner), std::move(page)});
    } else {
        // syncBar walks only the items still recorded, so a replaced one has to be hidden here.
        if (same->page.trailing && same->page.trailing != page.trailing)
            same->page.trailing->hide();
        // Replaced in place, so the owner keeps its position in the list, which innerPage uses to
        // choose between two unrelated owners.
        same->page = std::move(page);
    }
    syncBar();
}

void NavigationStack::clearInnerPage(QWidget* owner)
{
    // A null owner must match nothing, or it would find a record whose own owner has died and
    // reads as null.
    const auto same =
        std::find_if(inners_.begin(), inners_.end(), [owner](const Inner& i) { return owner && i.owner == owner; });
    if (same == inners_.end())
        return;
    if (same->page.trailing)
        same->page.trailing->hide();
    inners_.erase(same);
    syncBar();
}

void NavigationStack::setBarOwner(QWidget* owner, std::function<void(QWidget*)> take)
{
    barOwners_.removeIf([owner](const auto& entry) { return !entry.first || entry.first == owner; });
    barOwners_.append({QPointer<QWidget>(owner), std::move(take)});
    syncBar();
}

void NavigationStack::clearBarOwner(QWidget* owner)
{
    // The loan ends before the entry goes, because lendLeading finds the owner's take function in
    // that list.
    if (lentTo_ == owner)
        lendLeading(nullptr, nullptr);
    barOwners_.removeIf([owner](const auto& entry) { return !entry.first || entry.first == owner; });
    syncBar();
}

QWidget* NavigationStack::barOwner() const
{
    QWidget* top = topPage();
    QWidget* found = nullptr;
    // The outermost on the page: a bar nested in another's page hands its items to that one.
    for (const auto& [owner, take] : barOwners_)
        if (owner && (owner == top || top->isAncestorOf(owner)) && (!found || owner->isAncestorOf(found)))
            found = owner;
    return found;
}

void NavigationStack::lendLeading(QWidget* owner, QWidget* item)
{
    // syncBar calls this at every update; an unchanged loan must not move the item again.
    if (owner == lentTo_ && item == lent_)
        return;
    // The former borrower lets go before the item returns to this bar and before a new owner
    // receives one.
    if (lentTo_ || lent_) {
        for (const auto& [o, take] : barOwners_)
            if (o && o == lentTo_)
                take(nullptr);
        if (lent_) {
            auto* row = static_cast<QHBoxLayout*>(leading_->layout());
            lent_->setParent(leading_);
            // Restores the order of the row: the root item stands first, and the back control goes
            // to index 1 when the root item is in the row, otherwise to 0.
            row->insertWidget(lent_ == rootLeading_ ? 0 : (rootLeading_ && row->indexOf(rootLeading_) >= 0 ? 1 : 0),
                              lent_);
        }
    }
    lentTo_ = owner;
    lent_ = owner ? item : nullptr;
    if (owner)
        for (const auto& [o, take] : barOwners_)
            if (o == owner)
                take(item);
}

const NavigationStack::InnerPage* NavigationStack::innerPage() const
{
    // Of the inner pages on the top page, the innermost: one shown inside another (a contact opened on a
    // connection's page) goes back first; of two apart, the last shown.
    QWidget* top = topPage();
    const Inner* shown = nullptr;
    for (const Inner& inner : inners_) {
        if (!inner.owner || !(inner.owner == top || top->isAncestorOf(inner.owner)))
            continue;
        // If A contains B, B wins in either order: after A it replaces it, and before A it stays
        // because A is its ancestor.
        if (!shown || !inner.owner->isAncestorOf(shown->owner))
            shown = &inner;
    }
    return shown ? &shown->page : nullptr;
}

bool NavigationStack::canGoBack() const
{
    // Counts an inner page with its own bar too, although syncBar leaves such a page out.
    return !path_.empty() || innerPage();
}

void NavigationStack::truncate(qsizetype depth)
{
    // Path and widgets lose their last entry together. The page is deleted later because the call
    // may come from a control on that very page.
    while (qsizetype(path_.size()) > depth) {
        path_.pop_back();
        QWidget* page = pushed_.takeLast();
        stack_->removeWidget(page);
        page->deleteLater();
    }
}

void NavigationStack::append(const NavigationEntry& entry)
{
    QWidget* page = pages_ ? pages_(entry, stack_) : nullptr;
    // A missing factory or a null page still yields an empty widget, so that path and pushed
    // widgets stay the same length.
    if (!page)
        page = new QWidget(stack_);
    page->installEventFilter(this);
    stack_->addWidget(page);
    path_.push_back(entry);
    pushed_.append(page);
}

void NavigationStack::syncBar()
{
    stack_->setCurrentWidget(topPage());
    const InnerPage* inner = innerPage();
    // A page that draws its own bar leaves this one as if no inner page were open.
    if (inner && inner->ownBar)
        inner = nullptr;
    const bool pushed = !path_.empty() || inner;
    // One bar in the window: a page with its own shows this bar's leading item there.
    QWidget* owner = barOwner();
    // Lending comes before the visibility steps below, which leave the lent item alone. At the
    // root the owner gets the root's leading item, deeper down the back control.
    lendLeading(owner, owner ? (path_.empty() ? rootLeading_ : back_) : nullptr);
    bar_->setVisible(!owner && (barMode_ == Bar::always || pushed));
    // A lent item shows as its bar decides.
    if (back_ != lent_)
        back_->setVisible(pushed && !(inner && inner->backHidden));
    // Named for the page it goes back to; an inner page goes back inside itself, to the place it names.
    const QWidget* below = inner || path_.empty() ? nullptr : pushed_.size() > 1 ? pushed_[pushed_.size() - 2] : root_;
    const QString to = inner ? inner->backTo : below ? below->windowTitle() : QString();
    // Falls back to plain "Back" when the name is empty or would repeat the title in the middle of
    // the bar.
    kitBackTo(back_, to.isEmpty() || to == title() ? tr("Back") : to);
    if (rootLeading_ && rootLeading_ != lent_)
        rootLeading_->setVisible(!pushed);
    if (rootTrailing_)
        rootTrailing_->setVisible(!pushed);
    // An item also shows when its page sits somewhere inside the top page, but gives way to an
    // inner page.
    for (const auto& [page, item] : std::as_const(pageTrailing_))
        if (item)
            item->setVisible(page && !inner && (page == topPage() || topPage()->isAncestorOf(page)));
    // At most one matches, by address; with no inner page in this bar they all hide.
    for (const Inner& each : inners_)
        if (each.page.trailing)
            each.page.trailing->setVisible(inner == &each.page);
    // Measured after visibility and text are settled, since both change the hints. The back
    // control is counted even while hidden: hints of 0, 60 and 70 make both boxes 70 wide.
    const int side = std::max({leading_->sizeHint().width(), trailing_->sizeHint().width(), back_->sizeHint().width()});
    leading_->setFixedWidth(side);
    trailing_->setFixedWidth(side);
    title_->setText(title());
}

bool NavigationStack::eventFilter(QObject* watched, QEvent* event)
{
    // The top page's title names the bar, and tells whether the back place may name the page below.
    if (event->type() == QEvent::WindowTitleChange && watched == topPage())
        syncBar();
    return QWidget::eventFilter(watched, event);
}

NavigationStack* NavigationStack::of(const QObject* widget)
{
    return environment::find<NavigationStack>(widget, kProperty);
}

} // namespace tessary

namespace tessary {

namespace {

// A child of the screen, so following ends when the screen is deleted; the page may go earlier,
// hence the guarded pointer.
class TitleFollower : public QObject {
public:
    TitleFollower(QWidget* page, QWidget* screen) : QObject(screen), page_(page) { screen->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange && page_)
            page_->setWindowTitle(static_cast<QWidget*>(watched)->windowTitle());
        return false;
    }

private:
    QPointer<QWidget> page_;
};

} // namespace

void NavigationStack::adoptTitle(QWidget* page, QWidget* screen)
{
    if (!page || !screen)
        return;
    // Copies the present title first, because the follower hears only later changes. Setting it on
    // a page of the stack in turn reaches that stack's event filter.
    page->setWindowTitle(screen->windowTitle());
    new TitleFollower(page, screen);
}

namespace {

// Hides a page's own heading once the page is shown inside a stack, where the bar carries the
// title. The test waits for the show event because the page may be put into a stack after
// nameInBar; outside a stack the heading stays.
class OwnTitle : public QObject {
public:
    OwnTitle(QWidget* page, QWidget* own) : QObject(page), own_(own) { page->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && own_ && NavigationStack::of(watched))
            own_->hide();
        return false;
    }

private:
    QPointer<QWidget> own_;
};

} // namespace

void NavigationStack::nameInBar(QWidget* page, const QString& title, QWidget* own)
{
    page->setWindowTitle(title);
    new OwnTitle(page, own);
}

} // namespace tessary
