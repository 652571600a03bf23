/*
 * Draws the connection list as the first page of a stacked widget and lays at most one opened page
 * over it. Changes in the store, its custom servers or the devices go through one coalesced
 * callback into rebuild(), which discards the list page and builds a new one from what the model
 * presents; switching tabs calls rebuild() directly. Rows lead to open() or openCustom(), which
 * close whatever is open and pass a fresh holder to showOpened(). A rebuild behind an opened page
 * leaves that page in front.
 */
#include "Tessary/features/connections/ui/NativeConnectionsView.h"
#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/connections/ui/ConnectionsWidgets.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/features/connections/ui/ConnectionLogo.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/navigation/NavigationStack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

const QString listTitle = QStringLiteral("Connections");

using ConnectionsWidgets::label;

// A whole-width row: logo, name with its second line, and the trailing call to action.
QPushButton* serviceRow(const NativeConnectionsListModel::ServiceRow& row, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setAccessibleName(row.service.name);
    // The 44-point logo plus 5 of padding above and below makes 54, so a short text column does
    // not shrink the row.
    button->setMinimumHeight(54);
    auto* r = paddedRow(button, {4, 5, 4, 5}, 14);
    r->addWidget(new ConnectionLogo(row.service.icon, button));
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(label(row.service.name, TextStyle::body, Palette::primaryText(), button, QFont::Medium));
    if (row.secondLine)
        text->addWidget(label(*row.secondLine, TextStyle::caption,
                              row.secondLineWarns ? Palette::tone(MiniDesignIconTone::ochre) : Palette::secondaryText(),
                              button));
    // The stretch gives the text all the spare width and so pushes the trailing label to the far
    // edge.
    r->addLayout(text, 1);
    if (!row.trailing.isEmpty())
        r->addWidget(label(row.trailing, TextStyle::caption, Palette::success(), button));
    // The labels and the logo would otherwise be the targets of the mouse; letting it through
    // makes the whole row act as one button. This has to come after the last child is created,
    // because findChildren() sees only those that exist by then.
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

// A user-added server: its mark, its name and the second line, opening its screen.
QPushButton* customRow(const QString& name, const QString& secondLine, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(name);
    // Here the 48-point glyph and twice 5 of padding give 58.
    button->setMinimumHeight(58);
    auto* r = paddedRow(button, {4, 5, 4, 5}, 12);
    r->addWidget(new CustomMCPGlyph(48, button));
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(label(name, TextStyle::body, Palette::primaryText(), button));
    text->addWidget(label(secondLine, TextStyle::caption, Palette::secondaryText(), button));
    r->addLayout(text, 1);
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

// "Add custom MCP": the way to a new server's screen.
QPushButton* addCustomRow(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setObjectName(QStringLiteral("add-custom-mcp"));
    button->setAccessibleName(QStringLiteral("Add custom MCP"));
    button->setMinimumHeight(44);
    auto* r = paddedRow(button, {4, 5, 4, 5}, 12);
    auto* symbol = new QLabel(button);
    setSymbolPicture(symbol, QStringLiteral("plus.circle"), Palette::accent(), 20, 20);
    r->addWidget(symbol);
    r->addWidget(label(QStringLiteral("Add custom MCP"), TextStyle::body, Palette::accent(), button), 1);
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

} // namespace

// model_ is declared before sources_, so it is built from `sources` before that is moved away.
// Swapping the two fields in the class would hand the model a moved-from value.
NativeConnectionsView::NativeConnectionsView(NativeConnectionsListModel::Sources sources, PageFactory page,
                                             CustomPageFactory customPage, QWidget* parent)
    : QWidget(parent), model_(sources), sources_(std::move(sources)), page_(std::move(page)),
      customPage_(std::move(customPage)), stack_(new QStackedWidget(this))
{
    setWindowTitle(listTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    // The store must not be null: it is dereferenced here and again in open().
    auto* store = const_cast<NativeConnectionStore*>(sources_.store);
    // Copies of this callable share one queued flag, so a burst that mixes store, custom server
    // and device changes still ends in a single rebuild. The timer behind it is bound to this view
    // and does not fire once the view is gone.
    const auto queue = ConnectionsWidgets::oncePerTurn(this, [this] { rebuild(); });
    queueRebuild_ = queue;
    connect(store, &ChangeNotifier::changed, this, queue);
    connect(&store->customMCP(), &ChangeNotifier::changed, this, queue);
    // Built at once rather than queued, so that list_ exists before anything can be opened over
    // it.
    rebuild();
}

void NativeConnectionsView::devicesChanged()
{
    if (queueRebuild_)
        queueRebuild_();
}

void NativeConnectionsView::setConnectedTab(bool connected)
{
    // Choosing the tab already shown keeps the present list page instead of rebuilding it.
    if (connectedTab_ == connected)
        return;
    connectedTab_ = connected;
    rebuild();
}

void NativeConnectionsView::open(const ConnectionService& service)
{
    // Closing first keeps to one opened page and clears the inner page of the navigation stack
    // before showOpened() sets a new one.
    closeOpened();
    auto* holder = new QWidget(stack_);
    showOpened(holder, page_(sources_.store->presentedService(service), holder));
}

void NativeConnectionsView::openCustom(const std::optional<QUuid>& server)
{
    // Without a factory the call has no effect, and a page that is already open stays open.
    if (!customPage_)
        return;
    closeOpened();
    auto* holder = new QWidget(stack_);
    showOpened(holder, customPage_(server, holder));
}

void NativeConnectionsView::showOpened(QWidget* holder, QWidget* content)
{
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    // Inside a navigation stack its back control leaves the opened page first, named for the list it goes
    // back to: one back control.
    if (NavigationStack* navigation = NavigationStack::of(this)) {
        navigation->setInnerPage(this, {.back = [this] { closeOpened(); }, .backTo = listTitle});
    } else {
        auto* back = kitBackButton(listTitle, holder);
        l->addWidget(back, 0, Qt::AlignLeft);
        connect(back, &QAbstractButton::clicked, this, &NativeConnectionsView::closeOpened);
    }
    // A factory may return null; the holder is then shown with only its way back.
    if (content) {
        l->addWidget(content, 1);
        // The bar names the opened page while it shows.
        NavigationStack::adoptTitle(this, content);
    }
    // opened_ is a QPointer, so it turns null if the holder is destroyed some other way, and
    // closeOpened() then has nothing to do.
    opened_ = holder;
    stack_->addWidget(holder);
    stack_->setCurrentWidget(holder);
}

void NativeConnectionsView::closeOpened()
{
    if (!opened_)
        return;
    if (NavigationStack* navigation = NavigationStack::of(this))
        navigation->clearInnerPage(this);
    // The list is brought forward before the holder is taken out, so the stack does not have to
    // pick a replacement itself.
    stack_->setCurrentWidget(list_);
    stack_->removeWidget(opened_);
    // Deletion is deferred because this can run from the click of the back button that lives
    // inside the holder.
    opened_->deleteLater();
    opened_ = nullptr;
    // showOpened() let the content name the view, so the list's own title is put back.
    setWindowTitle(listTitle);
}

void NativeConnectionsView::rebuild()
{
    // This must be read before the old list leaves the stack, since removing the current page
    // changes which one is current.
    const bool showing = list_ && stack_->currentWidget() == list_;
    if (list_) {
        stack_->removeWidget(list_);
        // Deferred because rebuild() can be running inside a signal from a control on this very
        // page: the tabs, or the button that switches to the available services.
        list_->deleteLater();
    }
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::list, stack_);
    list_ = page;
    stack_->insertWidget(0, page);
    // On the first build `showing` is false but the count is 1, so the new list becomes current.
    // With an opened page, the holder and the new list make 2 and `showing` is false, so the
    // opened page stays in front.
    if (showing || stack_->count() == 1)
        stack_->setCurrentWidget(page);
    QVBoxLayout* column = page->column();
    column->addWidget(
        label(QStringLiteral("Connections"), TextStyle::title2, Palette::primaryText(), page, QFont::DemiBold));

    auto* tabs = new KitSegmentedControl({QStringLiteral("Connected"), QStringLiteral("Available")},
                                         connectedTab_ ? 0 : 1, page);
    tabs->setAccessibleName(QStringLiteral("Connection lists"));
    connect(tabs, &KitSegmentedControl::chosen, this, [this](int index) { setConnectedTab(index == 0); });
    column->addWidget(tabs);

    // Everything below is drawn from this one result, so the tabs, sections and notices of a page
    // agree with each other.
    const auto p = model_.present(connectedTab_);
    // Only the service sections and the two empty states wait for loading to end; custom
    // connections and the refresh notice are handled outside this branch.
    if (p.loading) {
        column->addWidget(new MiniDesignLoading(QStringLiteral("Loading connections"), 4, page));
    } else {
        for (const auto& section : p.sections) {
            auto* rows = new QWidget(page);
            auto* r = new QVBoxLayout(rows);
            r->setContentsMargins(0, 0, 0, 0);
            for (const auto& row : section.rows) {
                QPushButton* button = serviceRow(row, rows);
                using Kind = NativeConnectionsListModel::RowKind;
                // Desktop Health shows what the phone uploaded; the address book opens where a source can be read.
                const bool opens = row.kind == Kind::connectionPage || row.kind == Kind::appleHealth
                                   || row.kind == Kind::healthSetup
                                   || (row.kind == Kind::phoneContacts && sources_.contacts);
                // Rows that open nothing are still drawn, but disabled: a phoneContacts row
                // without a contacts source is one case. The service is captured by value because
                // `p` ends with this call while the button lives on.
                if (opens)
                    connect(button, &QPushButton::clicked, this, [this, service = row.service] { open(service); });
                else
                    button->setEnabled(false);
                r->addWidget(button);
            }
            column->addWidget(new MiniDesignSection(section.title, rows, page));
        }
        if (p.welcome) {
            column->addWidget(new MiniDesignEmpty(QStringLiteral("app.connected.to.app.below.fill"),
                                                  QStringLiteral("Your apps, together"), p.welcomeMessage, std::nullopt,
                                                  MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), page));
            column->addWidget(new MiniDesignAction(
                QStringLiteral("Browse connections"), QStringLiteral("plus"), MiniDesignActionKind::primary, false,
                std::nullopt, std::nullopt, [this] { setConnectedTab(false); }, page));
        }
        if (p.allConnected) {
            column->addWidget(new MiniDesignEmpty(QStringLiteral("checkmark.circle"), QStringLiteral("All connected"),
                                                  QStringLiteral("All available services are connected."), std::nullopt,
                                                  MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), page));
        }
    }
    if (p.customSection) {
        auto* rows = new QWidget(page);
        auto* r = new QVBoxLayout(rows);
        r->setContentsMargins(0, 0, 0, 0);
        for (const auto& row : p.customRows) {
            QPushButton* link = customRow(row.connection.name, row.secondLine, rows);
            connect(link, &QPushButton::clicked, this, [this, id = row.connection.id] { openCustom(id); });
            r->addWidget(link);
        }
        if (p.addCustom) {
            QPushButton* add = addCustomRow(rows);
            // No id means a new server, whereas the rows above pass the id of their own
            // connection.
            connect(add, &QPushButton::clicked, this, [this] { openCustom(std::nullopt); });
            r->addWidget(add);
        }
        column->addWidget(new MiniDesignSection(QStringLiteral("Custom connections"), rows, page));
    }
    if (p.refreshNotice) {
        column->addWidget(new MiniDesignNotice(
            QStringLiteral("Some connections couldn’t refresh"),
            QStringLiteral("Previously loaded connections remain available. Try again to check their current status."),
            QStringLiteral("app.connected.to.app.below.fill"), page));
        // refresh() only emits statusesWanted(). The page changes later, when the store announces
        // something new and the queued rebuild runs.
        column->addWidget(new MiniDesignAction(
            QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { refresh(); }, page));
    }
    // Takes up the spare height so that a short list stays at the top.
    column->addStretch(1);
}

} // namespace tessary
