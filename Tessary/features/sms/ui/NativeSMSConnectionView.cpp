/*
 * Shows the app-wide SMS number with its status, copy and open buttons, and the one step that
 * currently applies, such as getting or enabling a number. The view holds no number state of its
 * own: render() rebuilds the content from SmsConnectionStore and the number store behind it after
 * each change signal. Clicks go to the screen or the model, while the inbox and the number's
 * settings are pushed on the surrounding page stack. Show and hide events start and stop the model
 * through the screen.
 */
#include "Tessary/features/sms/ui/NativeSMSConnectionView.h"

#include "Tessary/features/sms/SmsScreens.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniAppIcon.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ScenePhaseWatcher.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/messaging/SmsConnectionStore.h"
#include "TessaryCore/messaging/NativeSMSNumberStore.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tessary {

// The screen must outlive the view's use of it, which page() arranges by making it the view's
// child. model_ is null when the services have no number store, and it stays so for the life of
// the view.
NativeSMSConnectionView::NativeSMSConnectionView(SmsConnectionScreen& screen, QWidget* parent)
    : QWidget(parent), screen_(screen), services_(screen.services()), model_(screen.model())
{
    setObjectName(QStringLiteral("sms.connection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    page_ = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    layout->addWidget(page_);
    phase_ = new ScenePhaseWatcher(this);
    // Until this call the model sees the phase as background.
    screen_.watchPhase(phase_);
    if (model_)
        connect(model_, &ChangeNotifier::changed, this, &NativeSMSConnectionView::render);
    // Renders once by hand, since no change signal may have come yet and the page would be empty.
    render();
}

NativeSMSConnectionView::~NativeSMSConnectionView()
{
    // The screen goes with the widgets: nothing it says reaches a page half gone.
    if (model_)
        model_->disconnect(this);
}

void NativeSMSConnectionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing by the program starts the model; spontaneous events from the window system, such as
    // restoring a minimised window, are passed over.
    if (!event->spontaneous())
        screen_.shown();
}

void NativeSMSConnectionView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // There is no visibility test here, so hiding the whole window from the program stops the
    // model too.
    if (!event->spontaneous())
        screen_.hidden();
}

void NativeSMSConnectionView::render()
{
    if (content_) {
        // The old content disappears now but is deleted from the event loop, since a button inside
        // it may still be handling the click that caused this render.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget;
    column_ = flatColumn(content_, 16);
    column_->addWidget(new MiniAppIcon(QStringLiteral("sms"), 64), 0, Qt::AlignLeft);
    // Without a number store the page consists of the icon alone; the code below relies on model_
    // being set.
    if (!model_) {
        page_->column()->addWidget(content_);
        content_->show();
        return;
    }
    const NativeSMSNumberStore& store = model_->store();
    const auto& summary = store.summary();
    const QString name = services_.assistantName();
    if (summary) {
        if (summary->number) {
            // Just the exact value "enabled" earns the "✓"; whatever else the readiness says is
            // shown with "⏸".
            const bool ready = summary->smsReadiness == QLatin1String("enabled");
            auto* status =
                new MiniDesignLabel((ready ? QStringLiteral("✓ ") : QStringLiteral("⏸ ")) + summary->statusLabel(),
                                    MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText());
            status->setObjectName(QStringLiteral("sms.status"));
            // The symbol is left out here, so assistive tools read the words alone.
            status->setAccessibleName(summary->statusLabel());
            column_->addWidget(status);
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* number =
                new MiniDesignLabel(formatUSPhone(*summary->number),
                                    MiniDesignText::font(TextStyle::title2, QFont::DemiBold), Palette::primaryText());
            number->setObjectName(QStringLiteral("sms.number"));
            number->setAccessibleName(formatUSPhone(*summary->number));
            number->setTextInteractionFlags(Qt::TextSelectableByMouse);
            row->addWidget(number, 1);
            // The button has no timer or state of its own: its label, icon and accessible name
            // follow copied() as it stands at this render.
            const bool copied = model_->copied();
            // The action captures the number by value. The pasteboard thus gets the stored form
            // and not the text formatted for display, and the click doesn't depend on a summary
            // that may have been replaced.
            auto* copy = new MiniDesignAction(copied ? QStringLiteral("Copied") : QStringLiteral("Copy"),
                                              copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                                              MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                              [this, raw = *summary->number] { screen_.copyNumber(raw); });
            copy->setObjectName(QStringLiteral("sms.copy-number"));
            copy->setAccessibleName(copied ? QStringLiteral("Number copied") : QStringLiteral("Copy number"));
            copy->setMinimumHeight(44);
            row->addWidget(copy);
            column_->addLayout(row);
            auto* open = new MiniDesignAction(QStringLiteral("Open SMS"), QStringLiteral("message"),
                                              model_->openIsPrimary() ? MiniDesignActionKind::primary
                                                                      : MiniDesignActionKind::secondary,
                                              false, std::nullopt, std::nullopt, [this] { openInbox(); });
            column_->addWidget(open);
        } else {
            // This branch means the summary has loaded and says there is no number, which differs
            // from the loading case below, where there is no summary yet.
            column_->addWidget(new MiniDesignLabel(
                QStringLiteral("Get a number so ") + name + QStringLiteral(" can send and receive texts with anyone."),
                MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText()));
        }
        using Slot = SmsConnectionStore::Slot;
        // The model picks one slot, so at most one of these rows appears: a summary without a
        // number in the activate slot gives "Get a number", one with a number gives "Enable
        // number".
        switch (model_->slot()) {
        case Slot::unconfirmedFootnote:
            column_->addWidget(new MiniAppFootnote(
                QStringLiteral("We couldn’t confirm activation. Contact support before trying again.")));
            break;
        case Slot::managePending: column_->addWidget(manageLink(QStringLiteral("Manage pending update"))); break;
        case Slot::unavailableFootnote:
            column_->addWidget(new MiniAppFootnote(QStringLiteral("SMS is currently unavailable.")));
            break;
        case Slot::activate: {
            auto* activate =
                new MiniDesignAction(summary->number ? QStringLiteral("Enable number") : QStringLiteral("Get a number"),
                                     QStringLiteral("message"), MiniDesignActionKind::primary, store.busy(),
                                     std::nullopt, std::nullopt, [this] {
                                         if (model_)
                                             model_->activate();
                                     });
            activate->setObjectName(QStringLiteral("sms.activate"));
            // While an error is shown, activation is blocked; "Refresh status" below stays
            // clickable and reads the number again.
            activate->setEnabled(!store.error());
            column_->addWidget(activate);
            break;
        }
        case Slot::none: break;
        }
        if (model_->showsRefreshTexting()) {
            column_->addWidget(new MiniDesignAction(QStringLiteral("Refresh texting status"), std::nullopt,
                                                    MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                                    [this] { screen_.readAgain(); }));
        }
        if (model_->showsManage())
            column_->addWidget(manageLink(QStringLiteral("Manage number")));
    } else if (!store.error()) {
        // Neither a summary nor an error means that no answer has come yet.
        column_->addWidget(new MiniDesignLoading(QStringLiteral("Loading number"), 4));
    }
    // Stands outside the summary test, so a failed read adds the notice below a number that is
    // already known, or shows it alone when there is none.
    if (const auto& error = store.error()) {
        column_->addWidget(new MiniDesignNotice(QStringLiteral("Number status unavailable"), *error,
                                                QStringLiteral("exclamationmark.circle")));
        column_->addWidget(new MiniDesignAction(QStringLiteral("Refresh status"), std::nullopt,
                                                MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                                [this] { screen_.readAgain(); }));
    }
    // While the store is busy the whole content is disabled, copying and opening the inbox
    // included. The render after the store's next change sets this anew.
    content_->setEnabled(!store.busy());
    page_->column()->addWidget(content_);
    // Shown with the change, not on a later pass of the event loop.
    content_->show();
}

// Shared by the pending slot and the "Manage number" row, which differ in title and lead to the
// same page.
QWidget* NativeSMSConnectionView::manageLink(const QString& title)
{
    return new MiniDesignAction(title, std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt, std::nullopt,
                                [this] { openManage(); });
}

void NativeSMSConnectionView::openManage()
{
    MiniAppPageStack* stack = MiniAppPageStack::of(this);
    // Checked before settings() is called, because that builds a page without a parent, which
    // would have no owner if there were no stack to push it on.
    if (!stack)
        return;
    stack->push(screen_.settings(), QStringLiteral("Phone number"));
}

void NativeSMSConnectionView::openInbox()
{
    MiniAppPageStack* stack = MiniAppPageStack::of(this);
    if (!stack)
        return;
    // The inbox is likewise built after the stack is known, and a null one, from services without
    // an inbox function, is not pushed.
    if (QWidget* inbox = screen_.inbox())
        stack->push(inbox, QStringLiteral("SMS"));
}

} // namespace tessary
