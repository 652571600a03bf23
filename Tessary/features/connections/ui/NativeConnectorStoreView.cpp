/*
 * Draws a searchable app store on a stacked widget, with the list as first page and a detail page
 * or the custom server screen over it. Store changes are gathered into one pass per turn that
 * updates the way back, the list, the selected detail and the load report, while typing rebuilds
 * the list alone. inspect() and addCustom() bring a page forward, and showList() drops both. The
 * action buttons of list and detail share perform(), where the model's answer decides between
 * opening an app, showing a set-up sheet and doing nothing.
 */
#include "Tessary/features/connections/ui/NativeConnectorStoreView.h"

#include "Tessary/features/connections/ui/ConnectionLogo.h"
#include "Tessary/features/connections/ui/ConnectionSheet.h"
#include "Tessary/features/connections/ui/ConnectionsWidgets.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniAppIcon.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/navigation/NavigationStack.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/analytics/MiniAppLoadRecorder.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace tessary {

namespace {

using ConnectionsWidgets::label;

bool presented(const QWidget* widget)
{
    // A widget with no recorder around it counts as presented, so a view hosted outside a recorded
    // session is not taken for a hidden one.
    const MiniAppLoadRecorder* session = MiniAppLoadRecorder::of(widget);
    return !session || session->isPresented();
}

// A page over the list, named as its content. Inside a navigation stack the stack's back control is its
// way back (NativeConnectorStoreView::syncWayBack); elsewhere it brings its own.
QWidget* holderWithBack(const QString& back, QWidget* content, QWidget* parent, std::function<void()> goBack)
{
    auto* holder = new QWidget(parent);
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    // The parent is asked, not the holder, which has only just been created. A navigation stack
    // around it means no second back button.
    if (!NavigationStack::of(parent)) {
        auto* button = kitBackButton(back, holder);
        button->setObjectName(QStringLiteral("store-back"));
        QObject::connect(button, &QAbstractButton::clicked, holder, std::move(goBack));
        l->addWidget(button, 0, Qt::AlignLeft);
    }
    // The content may arrive without a parent, as the detail page does. From here the holder owns
    // it, and deleting the holder deletes both.
    content->setParent(holder);
    l->addWidget(content, 1);
    NavigationStack::adoptTitle(holder, content);
    return holder;
}

} // namespace

// A pill-shaped button that runs a stored callback. Its title takes part in the logic, because one
// particular title disables it whatever the caller passes.
NativeStoreAction::NativeStoreAction(const QString& title, bool disabled, std::function<void()> action, QWidget* parent)
    : QPushButton(title, parent)
{
    setObjectName(QStringLiteral("store-action"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    setFont(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold));
    // A pill of its own: the kit draws no such button.
    setAppearanceSheet(this, [] {
        // The colours are read from the palette each time this function is called, not once at
        // construction. The radius of 18 is half the fixed height of 36, which makes the ends full
        // half circles.
        return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 18px;"
                              " padding: 0 18px; min-height: 36px; max-height: 36px; }"
                              "QPushButton:disabled { color: %3; }")
            .arg(Palette::softFill().current().name(), Palette::kitInk().current().name(),
                 Palette::tertiaryText().current().name());
    });
    // "Unavailable" has to match the title exactly. With that title the button is disabled even
    // when `disabled` is false.
    setEnabled(!disabled && title != u"Unavailable");
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

NativeConnectorStoreView::NativeConnectorStoreView(NativeConnectionStore& store, PageFactory setupPage,
                                                   CustomFactory addCustom, QWidget* parent)
    : QWidget(parent), store_(store), model_(store), setupPage_(std::move(setupPage)), addCustom_(std::move(addCustom)),
      search_(new QLineEdit(this)), stack_(new QStackedWidget(this))
{
    setWindowTitle(model_.title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_->setPlaceholderText(QStringLiteral("Search apps"));
    search_->setAccessibleName(QStringLiteral("Search apps"));
    search_->setObjectName(QStringLiteral("store-search"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumHeight(40);
    // The field lines up with the list's column below it, inside the same padding, rather than spanning a
    // wide window.
    auto* searchBar = new QWidget(this);
    auto* searchRow = new QVBoxLayout(searchBar);
    searchRow->setContentsMargins(24, 12, 24, 0);
    searchRow->addWidget(search_);
    QWidget* searchColumn = readableWidth(searchBar, MiniDesignPageLayout::list);
    layout->addWidget(searchColumn);
    layout->addWidget(stack_, 1);
    // Both signals below share this callable and its flag, so a change in the store and one in its
    // custom servers within the same turn cost one pass. Two of the steps often do nothing:
    // rebuildDetail() returns unless an app is selected, and report() returns once it has
    // recorded.
    const auto queue = ConnectionsWidgets::oncePerTurn(this, [this] {
        syncWayBack();
        rebuild();
        rebuildDetail();
        report();
    });
    connect(&store_, &ChangeNotifier::changed, this, queue);
    connect(&store_.customMCP(), &ChangeNotifier::changed, this, queue);
    // Typing bypasses the queue, so the list follows each keystroke. The detail does not depend on
    // the query and is left alone.
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    // The search belongs to the list: a detail or the custom server screen pushed over it has none.
    connect(stack_, &QStackedWidget::currentChanged, this, [this, searchColumn] {
        searchColumn->setVisible(stack_->currentWidget() == list_);
        syncWayBack();
    });
    rebuild();
}

void NativeConnectorStoreView::syncWayBack()
{
    QWidget* shown = stack_->currentWidget();
    NavigationStack* navigation = NavigationStack::of(this);
    // With the list in front there is nothing to go back to, so the inner page is cleared and the
    // view takes its own title again.
    if (!shown || shown == list_) {
        if (navigation)
            navigation->clearInnerPage(this);
        titledBy_ = nullptr;
        setWindowTitle(model_.title());
        return;
    }
    // The bar names the page over the list; its back control goes back to the list and says so.
    if (std::exchange(titledBy_, shown) != shown)
        NavigationStack::adoptTitle(this, shown);
    // Set again on each call, so the back control follows the model's title if that changes.
    if (navigation)
        navigation->setInnerPage(this, {.back = [this] { showList(); }, .backTo = model_.title()});
}

QString NativeConnectorStoreView::query() const
{
    return search_->text();
}

QWidget* NativeConnectorStoreView::detailPage() const
{
    // A detail can exist without being in front, since the custom server screen may cover it; the
    // answer is then null.
    return detail_ && stack_->currentWidget() == detail_ ? detail_ : nullptr;
}

void NativeConnectorStoreView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // The first showing does not ask for a refresh; each later one that the application itself
    // causes does.
    if (shownBefore_)
        refresh();
    shownBefore_ = true;
}

void NativeConnectorStoreView::report()
{
    if (reported_)
        return;
    const auto outcome = model_.visitOutcome();
    MiniAppLoadRecorder* session = MiniAppLoadRecorder::of(this);
    // Both an outcome and a recorder are needed. If either is missing, reported_ stays false and
    // the next store change tries again, and after one record no other follows.
    if (outcome && session) {
        reported_ = true;
        session->record(*outcome);
    }
}

void NativeConnectorStoreView::perform(const Entry& entry)
{
    // The model is told whether the view is presented and returns the step that is left for the
    // view to take.
    switch (model_.perform(entry, presented(this))) {
    case NativeConnectorStoreModel::Action::none: return;
    case NativeConnectorStoreModel::Action::open:
        // Without openApp_ the press ends here, with no push onto the navigation stack in its
        // place.
        if (openApp_)
            openApp_(this, NativeConnectorDestination::feature(entry.catalogID()));
        return;
    case NativeConnectorStoreModel::Action::setUp: {
        // One sheet at a time: a further press while one is up does nothing.
        if (sheet_)
            return;
        auto* sheet = new ConnectionSheet(entry.service.name, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // The address book and Desktop Health have no set-up screen in this build.
        sheet->setPage(!entry.service.onDevice() && setupPage_ ? setupPage_(entry.service, sheet) : nullptr);
        sheet_ = sheet;
        // However the sheet goes, the statuses are read again.
        connect(sheet, &QDialog::finished, this, [this] { refresh(); });
        // open() returns straight away instead of waiting for the sheet, so what follows its
        // closing hangs on the finished signal connected above.
        sheet->open();
        return;
    }
    }
}

void NativeConnectorStoreView::addCustom()
{
    // Pressing again while the custom screen is in front does not build a second one.
    if (!addCustom_ || (custom_ && stack_->currentWidget() == custom_))
        return;
    QWidget* screen = addCustom_(stack_);
    // A factory that returns null leaves the stack as it was.
    if (!screen)
        return;
    custom_ = holderWithBack(model_.title(), screen, stack_, [this] { showList(); });
    custom_->setObjectName(QStringLiteral("store-custom-mcp"));
    stack_->addWidget(custom_);
    stack_->setCurrentWidget(custom_);
}

void NativeConnectorStoreView::inspect(const Entry& entry)
{
    // Remembered as well as shown, because later store changes rebuild the detail from this copy.
    selected_ = entry;
    rebuildDetail();
}

void NativeConnectorStoreView::showList()
{
    // Cleared first, so that a store pass already queued finds no selection and does not bring the
    // detail back.
    selected_.reset();
    // Made current before the pages are removed, so the stack goes directly to the list and its
    // handler shows the search again.
    stack_->setCurrentWidget(list_);
    // Both members are plain pointers and must be set to null by hand once their page is given up.
    // Deletion is deferred because a back button inside the page may be what called this.
    for (QWidget** page : {&detail_, &custom_}) {
        if (*page) {
            stack_->removeWidget(*page);
            (*page)->deleteLater();
            *page = nullptr;
        }
    }
}

void NativeConnectorStoreView::tokenChanged()
{
    // Closing the sheet already leads to a refresh through its finished signal; the call at the
    // end covers the case where no sheet was up.
    if (sheet_)
        sheet_->close();
    showList();
    refresh();
}

QWidget* NativeConnectorStoreView::listing(const Entry& entry, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* r = paddedRow(row, {0, 10, 0, 10}, 12);
    // This button and the action are siblings in the row, not nested, so pressing the action does
    // not open the detail as well.
    auto* view = new QPushButton(row);
    view->setFlat(true);
    view->setCursor(Qt::PointingHandCursor);
    view->setAccessibleName(QStringLiteral("View ") + entry.service.name);
    view->setMinimumHeight(60);
    auto* v = flatRow(view, 12);
    v->addWidget(new MiniAppIcon(entry.catalogID(), 56, entry.service.icon, view));
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(label(entry.service.name, TextStyle::body, Palette::primaryText(), view, QFont::DemiBold));
    text->addWidget(label(entry.service.description, TextStyle::caption, Palette::secondaryText(), view));
    v->addLayout(text, 1);
    for (QWidget* child : view->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The entry is captured by value because the sections it came from last only as long as the
    // rebuild, while the row lives until the next one.
    connect(view, &QPushButton::clicked, this, [this, entry] { inspect(entry); });
    r->addWidget(view, 1);
    const QString title = NativeConnectorStoreModel::actionTitle(model_.status(entry));
    auto* action = new NativeStoreAction(
        title, model_.unavailable(), [this, entry] { perform(entry); }, row);
    // Many rows share the same action title, so the app's name is added to tell the buttons apart
    // for assistive technology.
    action->setAccessibleName(title + u' ' + entry.service.name);
    r->addWidget(action, 0, Qt::AlignVCenter);
    return row;
}

void NativeConnectorStoreView::rebuild()
{
    // No list yet counts as showing, which covers the first build. With a detail or the custom
    // screen in front it is false, and the new list goes in behind.
    const bool showing = !list_ || stack_->currentWidget() == list_;
    // The new list takes the old one's place before the old one goes: the stack never passes through
    // having no list on screen, which would hide the search and take the focus from it mid-word.
    QWidget* old = list_;
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::list, stack_);
    page->setObjectName(QStringLiteral("store-list"));
    // list_ has to point at the new page before it enters the stack. Inserting into an empty stack
    // makes the page current and fires currentChanged, whose handler compares the current page
    // with list_ to decide whether the search is visible.
    list_ = page;
    stack_->insertWidget(0, page);
    if (showing)
        stack_->setCurrentWidget(page);
    if (old) {
        stack_->removeWidget(old);
        old->deleteLater();
    }
    QVBoxLayout* column = page->column();
    column->addWidget(label(model_.title(), TextStyle::largeTitle, Palette::primaryText(), page, QFont::DemiBold));
    const QString q = query();
    if (model_.loading()) {
        column->addWidget(new MiniDesignLoading(QStringLiteral("Loading apps"), 4, page));
    } else {
        for (const auto& section : model_.sections(q)) {
            auto* rows = new QWidget(page);
            auto* r = flatColumn(rows, 0);
            for (const Entry& entry : section.entries)
                r->addWidget(listing(entry, rows));
            column->addWidget(new MiniDesignSection(section.title, rows, page));
        }
        // The model judges this entry by the same query as the sections, so typing can make it
        // come and go.
        if (model_.showsCustomMCP(q)) {
            auto* add = new QPushButton(page);
            add->setFlat(true);
            add->setCursor(Qt::PointingHandCursor);
            add->setObjectName(QStringLiteral("add-custom-mcp"));
            add->setAccessibleName(QStringLiteral("Add custom MCP"));
            add->setMinimumHeight(60);
            auto* a = paddedRow(add, {0, 8, 0, 8}, 12);
            a->addWidget(new CustomMCPGlyph(44, add));
            auto* text = new QVBoxLayout;
            text->setSpacing(4);
            text->addWidget(
                label(QStringLiteral("Add custom MCP"), TextStyle::body, Palette::primaryText(), add, QFont::DemiBold));
            text->addWidget(label(QStringLiteral("Bring your own tools to Quibb"), TextStyle::subheadline,
                                  Palette::secondaryText(), add));
            a->addLayout(text, 1);
            for (QWidget* child : add->findChildren<QWidget*>())
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
            connect(add, &QPushButton::clicked, this, &NativeConnectorStoreView::addCustom);
            column->addWidget(new MiniDesignSection(QStringLiteral("Custom connections"), add, page));
        }
        if (model_.empty(q)) {
            auto* empty = new MiniDesignEmpty(QStringLiteral("magnifyingglass"), QStringLiteral("No matching apps"),
                                              QStringLiteral("Try another app name."), std::nullopt,
                                              MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), page);
            empty->setObjectName(QStringLiteral("store-empty"));
            column->addWidget(empty);
        }
    }
    // Outside the loading branch, so the notice and its retry button can appear under the loading
    // placeholder as well as under a list.
    if (model_.unavailable()) {
        column->addWidget(new MiniDesignNotice(QStringLiteral("Apps couldn’t refresh"),
                                               QStringLiteral("Try again to check availability and access."),
                                               QStringLiteral("app.connected.to.app.below.fill"), page));
        column->addWidget(new MiniDesignAction(
            QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { refresh(); }, page));
    }
    column->addStretch(1);
}

void NativeConnectorStoreView::rebuildDetail()
{
    if (!selected_)
        return;
    // Read before the stack is touched, because removing a page can change which one is current.
    const bool custom = custom_ && stack_->currentWidget() == custom_;
    if (detail_) {
        stack_->removeWidget(detail_);
        detail_->deleteLater();
        detail_ = nullptr;
    }
    // The entry as the store names it now.
    const Entry entry{store_.presentedService(selected_->service)};
    // Created without a parent; holderWithBack() takes it in at the end.
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::reader, nullptr);
    // Has to be set before holderWithBack() runs, which names the holder after its content.
    page->setWindowTitle(entry.service.name);
    QVBoxLayout* column = page->column();
    auto* head = new QWidget(page);
    auto* h = flatRow(head, 20);
    h->addWidget(new MiniAppIcon(entry.catalogID(), 88, entry.service.icon, head), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(10);
    text->addWidget(new MiniDesignLabel(entry.service.name,
                                        MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold),
                                        Palette::primaryText(), head));
    text->addWidget(label(entry.service.description, TextStyle::subheadline, Palette::secondaryText(), head));
    const QString status = model_.status(entry);
    // Title, disabled state and callback are derived as in listing(), so the button here and the
    // one in the list behave alike for the same status.
    text->addWidget(new NativeStoreAction(
                        NativeConnectorStoreModel::actionTitle(status), model_.unavailable(),
                        [this, entry] { perform(entry); }, head),
                    0, Qt::AlignLeft);
    h->addLayout(text, 1);
    column->addWidget(head);
    column->addWidget(new MiniDesignSection(QStringLiteral("Use with Quibb"),
                                            label(NativeConnectorStoreModel::useWithQuibb(entry.service.provider),
                                                  TextStyle::body, Palette::secondaryText(), page),
                                            page));
    // The button exists only when the model has somewhere to lead. It relies on a surrounding
    // navigation stack, and without one a press does nothing.
    if (const auto destination = model_.manageDestination(entry)) {
        auto* manage = new QPushButton(QStringLiteral("Manage connection"), page);
        manage->setFlat(true);
        manage->setObjectName(QStringLiteral("store-manage-connection"));
        connect(manage, &QPushButton::clicked, this, [this, d = *destination] {
            if (NavigationStack* stack = NavigationStack::of(this))
                stack->push(d);
        });
        column->addWidget(manage, 0, Qt::AlignLeft);
    }
    column->addStretch(1);
    detail_ = holderWithBack(model_.title(), page, stack_, [this] { showList(); });
    detail_->setObjectName(QStringLiteral("store-detail"));
    stack_->addWidget(detail_);
    // If the custom server screen was in front, the new detail waits behind it. Otherwise it comes
    // forward, both on the first inspect() and when it replaces an older detail.
    if (!custom)
        stack_->setCurrentWidget(detail_);
}

} // namespace tessary
