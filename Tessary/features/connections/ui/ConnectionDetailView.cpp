/*
 * Draws a connection page from its model by building a complete new widget tree on each change, so
 * no widget has to be updated in place. Clicks call the model, the model reports a change, and the
 * next rebuild shows the result. Sections are added from top to bottom, each under its own
 * condition, while connect actions go to a bar that is created on first use. A last pass over the
 * finished tree sets which buttons respond during an operation. The disconnect confirmation is a
 * separate dialog outside that tree, so a rebuild does not remove it.
 */
#include "Tessary/features/connections/ui/ConnectionDetailView.h"
#include "Tessary/features/connections/ui/ConnectionLogo.h"
#include "Tessary/features/connections/ui/NativeConnectedAppActions.h"
#include "Tessary/features/connections/ui/ConnectionsWidgets.h"

#include "Tessary/features/connections/ConnectionDetailStore.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/money/NativeWalletModels.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

using ConnectionsWidgets::label;

} // namespace

ConnectionDetailView::ConnectionDetailView(ConnectionDetailStore* model, OpenApp openApp, QWidget* parent)
    : QWidget(parent), model_(model), openApp_(std::move(openApp))
{
    // The view becomes the model's QObject parent, so the model is destroyed with it and must not
    // be deleted elsewhere.
    model_->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Several changes in a row lead to one redraw, as rebuild is wrapped in oncePerTurn. The
    // direct call below fills the page at once, without waiting for a first change.
    connect(model_, &ChangeNotifier::changed, this, ConnectionsWidgets::oncePerTurn(this, [this] { rebuild(); }));
    rebuild();
}

ConnectionDetailView::~ConnectionDetailView() = default;

// A widget is also hidden without being destroyed, for example when another page takes its place,
// so the operation is stopped here and not in the destructor.
void ConnectionDetailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    model_->cancelOperation();
}

// Throws away the old page and builds a new one. State that must survive a redraw belongs in the
// model or in a member of this view, not in a child widget.
void ConnectionDetailView::rebuild()
{
    setWindowTitle(model_->title());
    if (content_) {
        // Needs the old page, so it runs before that page leaves the layout.
        ConnectionsWidgets::keepFocusIn(this, content_);
        layout()->removeWidget(content_);
        // Deletion is deferred because the rebuild may have been set off by a button inside this
        // page, whose click handler could still be running.
        content_->deleteLater();
    }
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    content_ = page;
    layout()->addWidget(page);
    QVBoxLayout* column = page->column();
    ConnectionDetailStore& m = *model_;
    const auto connection = m.connection();
    // With no connection the status is an empty string, and the status checks below work on that.
    const QString status = connection ? connection->status : QString();
    // The connect action stays in view below the list, however long the list of services.
    QVBoxLayout* footer = nullptr;
    // Creates the bar on the first call and returns the same column afterwards, so a page without
    // a bottom action gets no empty bar. With services selected it is called twice, and the button
    // and its footnote land in one bar.
    const auto bottom = [&]() -> QVBoxLayout* {
        if (!footer) {
            auto* bar = new QWidget(page);
            bar->setObjectName(QStringLiteral("connection-footer"));
            auto* outer = new QVBoxLayout(bar);
            outer->setContentsMargins(24, 12, 24, 16);
            auto* column = new QWidget;
            footer = flatColumn(column, 8);
            outer->addWidget(readableWidth(column, MiniDesignPageLayout::reader));
            page->setBottomBar(bar);
        }
        return footer;
    };

    // The way into a connected app draws its arrow after its text by running right to left: it stands at
    // the leading edge of the page all the same, under what it follows.
    constexpr Qt::Alignment leading = Qt::AlignLeft | Qt::AlignAbsolute;

    // Header.
    auto* header = new QWidget(page);
    auto* headerRow = flatRow(header, 14);
    // Google's services share one page, so the provider's logo stands in for the logo of a single
    // service.
    const QString icon = m.service().provider == u"google" ? QStringLiteral("google") : m.service().icon;
    headerRow->addWidget(new ConnectionLogo(icon, header));
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(label(m.title(), TextStyle::title2, Palette::primaryText(), header, QFont::Bold));
    // The email is preferred, then the account name. With neither, the line is left out rather
    // than drawn empty.
    if (connection && (connection->email || connection->account))
        names->addWidget(label(connection->email.value_or(connection->account.value_or(QString())),
                               TextStyle::subheadline, Palette::secondaryText(), header));
    headerRow->addLayout(names, 1);
    column->addWidget(header);
    if (isConnected(status)) {
        auto* connected = new QWidget(page);
        auto* connectedRow = flatRow(connected, 6);
        auto* mark = new QLabel(connected);
        // The check mark takes the height of the text beside it, so the two stay matched when the
        // font size changes.
        const int side = QFontMetrics(MiniDesignText::font(TextStyle::subheadline)).height();
        setSymbolPicture(mark, QStringLiteral("checkmark.circle"), Palette::secondaryText(), side, side);
        connectedRow->addWidget(mark);
        connectedRow->addWidget(
            label(QStringLiteral("Connected"), TextStyle::subheadline, Palette::secondaryText(), connected));
        connectedRow->addStretch(1);
        column->addWidget(connected);
        // One Google connection can cover several apps, so its open actions are placed in the
        // service rows further down. For other providers a single action here is enough, with
        // "link" opening under the id "wallet".
        if (m.service().provider != u"google")
            column->addWidget(new NativeConnectedAppActions(m.service().provider == u"link" ? QStringLiteral("wallet")
                                                                                            : m.service().id,
                                                            m.store(), openApp_, page),
                              0, leading);
    }

    // Uses the same plain connect call as a first connection; only the wording differs.
    if (needsReconnect(status)) {
        column->addWidget(label(QStringLiteral("Reconnect ") + m.serviceName(), TextStyle::title2,
                                Palette::primaryText(), page, QFont::DemiBold));
        column->addWidget(new MiniDesignFooter(
            QStringLiteral("Sign in again to restore access. Your saved conversations stay here."), false, page));
        column->addWidget(new MiniDesignAction(
            QStringLiteral("Reconnect ") + m.serviceName(), QStringLiteral("arrow.clockwise"),
            MiniDesignActionKind::primary, m.busy(), std::nullopt, std::nullopt, [this] { model_->connectPlain(); },
            page));
    }

    // A page shows either the list of services or a single connect button. With a list, the button
    // in the bottom bar waits until something is selected.
    if (m.hasAccessChoices()) {
        auto* services = new QWidget(page);
        auto* list = new QVBoxLayout(services);
        list->setContentsMargins(0, 0, 0, 0);
        if (m.showsSelectAll()) {
            auto* all = new QPushButton(QStringLiteral("Select all"), services);
            all->setFlat(true);
            connect(all, &QPushButton::clicked, this, [this] { model_->selectAll(); });
            list->addWidget(all, 0, Qt::AlignLeft);
        }
        for (const ConnectionService& option : m.accessOptions()) {
            auto* row = new QWidget(services);
            auto* r = new QHBoxLayout(row);
            r->setContentsMargins(0, 4, 0, 4);
            r->addWidget(new ConnectionLogo(option.icon, row));
            auto* text = new QVBoxLayout;
            text->addWidget(label(option.name, TextStyle::body, Palette::primaryText(), row));
            // Granted describes the service, status the whole connection. A granted service on a
            // connection that needs signing in again reads "Reconnect needed", while one that was
            // never granted reads "Not connected" in either case.
            const bool granted = m.granted(option.id);
            text->addWidget(label(
                granted ? (needsReconnect(status) ? QStringLiteral("Reconnect needed") : QStringLiteral("Connected"))
                        : QStringLiteral("Not connected"),
                TextStyle::caption, Palette::secondaryText(), row));
            r->addLayout(text, 1);
            auto* choice = new QCheckBox(row);
            // Ticked for access already held as well as for a new selection, so the box alone does
            // not tell the two apart; the caption beside it does.
            choice->setChecked(granted || m.selected().contains(option.id));
            choice->setEnabled(!granted);
            choice->setAccessibleName(QStringLiteral("Add ") + option.name);
            // Listens to clicked, which Qt does not emit for setChecked. With toggled, a tick set
            // from code could be taken for a user's choice and flip the selection in the model.
            // The id is captured by value because the handler outlives this loop.
            connect(choice, &QCheckBox::clicked, this, [this, id = option.id] { model_->toggle(id); });
            r->addWidget(choice);
            list->addWidget(row);
            // Requires the connection to work and this service to be granted: with two services
            // listed and one granted, one open action appears, right below its row.
            if (m.service().provider == u"google" && isConnected(status) && granted)
                list->addWidget(
                    new NativeConnectedAppActions(ConnectorPresentation::catalogID(option.id, QStringLiteral("google")),
                                                  m.store(), openApp_, services),
                    0, leading);
        }
        column->addWidget(new MiniDesignSection(QStringLiteral("Services"), services, page));
        // The selection lives in the model, so a click on a box leads to a redraw that adds or
        // removes this button.
        if (!m.selected().empty()) {
            bottom()->addWidget(new MiniDesignAction(
                m.continueTitle(), QStringLiteral("arrow.up.right"), MiniDesignActionKind::primary, m.busy(),
                std::nullopt, std::nullopt, [this] { model_->connectPlain(); }, page));
            bottom()->addWidget(new MiniDesignFooter(QStringLiteral("Adding access opens sign-in."), false, page));
        }
    } else if (m.showsConnectAction()) {
        bottom()->addWidget(new MiniDesignAction(
            QStringLiteral("Connect ") + m.serviceName(), QStringLiteral("link"), MiniDesignActionKind::primary,
            m.busy(), std::nullopt, std::nullopt, [this] { model_->connectPlain(); }, page));
    }
    if (m.showsPaymentAccess()) {
        column->addWidget(new MiniDesignAction(
            QStringLiteral("Enable payment access"), std::nullopt, MiniDesignActionKind::secondary, m.busy(),
            std::nullopt, std::nullopt, [this] { model_->connectPaymentAccess(); }, page));
    }
    if (m.showsFinancialInsights()) {
        // A list that is present but empty counts as not enabled, the same as no list at all. Both
        // the status text and the button title follow from this.
        const bool enabled = connection->financial_actions && !connection->financial_actions->empty();
        auto* insights = new QWidget(page);
        auto* l = new QVBoxLayout(insights);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(label(enabled ? QStringLiteral("Enabled") : QStringLiteral("Not enabled"), TextStyle::body,
                           Palette::secondaryText(), insights));
        // Enabling and updating run the same model call; just the title changes.
        l->addWidget(new MiniDesignAction(
            enabled ? QStringLiteral("Update financial access") : QStringLiteral("Enable financial insights"),
            std::nullopt, MiniDesignActionKind::secondary, m.busy(), std::nullopt, std::nullopt,
            [this] { model_->connectFinancialInsights(); }, insights));
        // Leaves the app for the browser and starts no operation in the model, hence the constant
        // false in place of the busy state.
        l->addWidget(new MiniDesignAction(
            QStringLiteral("Manage accounts in Link"), QStringLiteral("arrow.up.right"),
            MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
            [] { URLOpener::open(linkWebOrigin()); }, insights));
        column->addWidget(new MiniDesignSection(QStringLiteral("Financial insights"), insights, page));
    }
    if (m.auth().pending()) {
        // The browser can't tell us the tab closed: say we are waiting and offer the way out.
        column->addWidget(label(QStringLiteral("Finish signing in in your browser."), TextStyle::subheadline,
                                Palette::secondaryText(), page));
        // The title matters beyond its wording: the pass at the end of this method recognises the
        // button by the text "Cancel" and leaves it enabled during an operation. A new title needs
        // a matching change there.
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), page);
        connect(cancel, &QPushButton::clicked, this, [this] { model_->auth().cancel(); });
        column->addWidget(cancel, 0, Qt::AlignLeft);
    }
    // Error and message are independent, so both can show, with the error first.
    if (m.error())
        column->addWidget(label(*m.error(), TextStyle::body, Palette::systemRed(), page));
    if (m.message())
        column->addWidget(label(*m.message(), TextStyle::body, Palette::secondaryText(), page));
    if (m.showsDisconnect()) {
        auto* disconnect = new KitTextButton(QStringLiteral("Disconnect ") + m.title(), QFont(), 0, 0, page);
        disconnect->setInk(Palette::destructive());
        disconnect->setPadding(QMargins(0, 12, 0, 12));
        // The request comes first because confirm() returns at once unless the model is in its
        // confirming state.
        connect(disconnect, &QAbstractButton::clicked, this, [this] {
            model_->requestDisconnect();
            confirm();
        });
        column->addWidget(disconnect, 0, Qt::AlignLeft);
    }
    // Takes up the spare height so that short content stays at the top of the page.
    column->addStretch(1);
    // Everything but Cancel waits while an operation runs.
    for (QWidget* child : page->findChildren<QWidget*>()) {
        // Runs last, once every section and the bottom bar have been added, because it finds
        // buttons by walking the page's children. A button that carries a keepsEnabled property,
        // whatever its value, is left alone.
        auto* button = qobject_cast<QAbstractButton*>(child);
        if (button && button->property("keepsEnabled").isNull())
            button->setEnabled(!m.busy() || button->text() == u"Cancel");
    }
}

// Shows the question for a disconnect that the model has been asked for, and reports the answer
// back to it.
void ConnectionDetailView::confirm()
{
    // The flag keeps a second alert from opening over the first while the model is still
    // confirming. It is cleared when the alert finishes, so a later request can ask again.
    if (!model_->confirming() || confirmShown_)
        return;
    confirmShown_ = true;
    auto* alert = new KitAlert(model_->confirmTitle(), model_->confirmMessage(), this);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    QAbstractButton* disconnect = alert->addButton(QStringLiteral("Disconnect"), KitAlert::Role::destructive);
    // Handles each way of closing the alert in one place. Only the Disconnect button confirms;
    // closing it by any other means, such as the Escape key, counts as a dismissal, so the model
    // does not stay in its confirming state.
    connect(alert, &QDialog::finished, this, [this, alert, disconnect] {
        confirmShown_ = false;
        if (alert->clickedButton() == disconnect)
            model_->confirmDisconnect();
        else
            model_->dismissConfirmation();
    });
    // Does not wait for the answer; the result arrives through the finished handler, which is
    // therefore connected beforehand.
    alert->open();
}

} // namespace tessary
