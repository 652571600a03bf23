/*
 * Shows the assistant's number and its actions by rebuilding the whole content from the model each
 * time the model or the assistant's name changes. Clicks go to the model or the screen, and the
 * model's change signal brings control back to render(). Enabling, disabling and releasing take
 * two steps: the click makes the model ask, and syncConfirmation() keeps one alert in step with
 * the action the model has pending. Show and hide events start and stop the model through the
 * screen.
 */
#include "Tessary/features/sms/ui/NativePhoneSettingsSection.h"

#include "Tessary/features/sms/SmsScreens.h"
#include "Tessary/features/sms/ui/NativeSMSConnectionView.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ScenePhaseWatcher.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/messaging/PhoneSettingsStore.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QDialog>
#include <QHideEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tessary {

// Keeps references to the screen, its services and its model, so the screen must live as long as
// the section. PhoneSettingsScreen::section() sees to that by making the screen a child of this
// widget.
NativePhoneSettingsSection::NativePhoneSettingsSection(PhoneSettingsScreen& screen, QWidget* parent)
    : QWidget(parent), screen_(screen), services_(screen.services()), model_(screen.model())
{
    setObjectName(QStringLiteral("sms.phone-settings"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    phase_ = new ScenePhaseWatcher(this);
    // Handed over before the first show, so the model can already learn the real phase when it is
    // started.
    screen_.watchPhase(phase_);
    connect(&model_, &ChangeNotifier::changed, this, &NativePhoneSettingsSection::render);
    connect(&screen_, &PhoneSettingsScreen::nameChanged, this, &NativePhoneSettingsSection::render);
    render();
}

KitAlert* NativePhoneSettingsSection::confirmation() const
{
    // Null while no alert is open.
    return alert_.data();
}

NativePhoneSettingsSection::~NativePhoneSettingsSection()
{
    // The screen goes with the widgets: nothing it says reaches a section half gone.
    model_.disconnect(this);
    screen_.disconnect(this);
    // The alert's parent is the window and not this section, so it would otherwise stay behind.
    if (alert_)
        alert_->deleteLater();
}

void NativePhoneSettingsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored, and don't restart the model.
    if (!event->spontaneous())
        screen_.shown();
}

void NativePhoneSettingsSection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // isVisibleTo(window()) leaves the window's own state out. Hiding the section or a parent
    // inside the window, as when another page covers it, stops the model; hiding the whole window
    // does not.
    if (!event->spontaneous() && !isVisibleTo(window()))
        screen_.hidden();
}

void NativePhoneSettingsSection::render()
{
    const PhoneSettingsStore& m = model_;
    if (content_) {
        // Hidden at once so that old and new content don't show together, but deleted later,
        // because the click that led here may come from a button inside it.
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    if (m.hidden()) {
        setVisible(false);
        // Still needed on this early return, so that an alert left open is closed along with the
        // section.
        syncConfirmation();
        return;
    }
    auto* rows = new QWidget;
    auto* column = flatColumn(rows, 10);
    const auto& summary = m.summary();
    const QString name = services_.assistantName();
    if (m.hasNumber()) {
        auto* number =
            new MiniDesignLabel(formatUSPhone(*summary->number), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                Palette::primaryText());
        number->setObjectName(QStringLiteral("sms.settings-number"));
        number->setAccessibleName(formatUSPhone(*summary->number));
        number->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(number);
    }
    const auto caption = [column](const QString& text, const DynamicColour& colour) {
        auto* label = new MiniDesignLabel(text, MiniDesignText::font(TextStyle::caption), colour);
        label->setWordWrap(true);
        column->addWidget(label);
        return label;
    };
    caption(QStringLiteral("A number for ") + name
                + QStringLiteral("’s texts and calls. Every text needs your approval."),
            Palette::secondaryText());
    caption(QStringLiteral("Incoming callers can leave a message or follow up on a task."), Palette::secondaryText());
    const auto button = [column](const QString& title, MiniDesignActionKind kind, std::function<void()> action) {
        auto* b = new MiniDesignAction(title, std::nullopt, kind, false, std::nullopt, std::nullopt, std::move(action));
        column->addWidget(b);
        return b;
    };
    // Three cases: neither summary nor error shows the loading rows, a summary shows status and
    // actions, and an error without a summary skips both and leaves just the error rows further
    // down.
    if (!summary && !m.error()) {
        column->addWidget(new MiniDesignLoading(QStringLiteral("Loading number"), 4));
    } else if (summary) {
        // A pending line takes the place of the status line, so a number with an update under way
        // shows no "✓" or "⏸".
        if (const auto pending = m.pendingLine()) {
            caption(*pending, Palette::secondaryText());
        } else if (m.hasNumber()) {
            auto* status =
                caption((m.readinessEnabled() ? QStringLiteral("✓ ") : QStringLiteral("⏸ ")) + summary->statusLabel(),
                        Palette::secondaryText());
            status->setObjectName(QStringLiteral("sms.settings-status"));
            // The accessible name leaves out the symbol, so a screen reader speaks just the words.
            status->setAccessibleName(summary->statusLabel());
        }
        if (m.showsRefreshTexting())
            button(QStringLiteral("Refresh texting status"), MiniDesignActionKind::secondary,
                   [this] { screen_.readAgain(); });
        if (!m.hasNumber()) {
            button(QStringLiteral("Set up SMS"), MiniDesignActionKind::secondary, [this] {
                openSetup();
            })->setObjectName(QStringLiteral("sms.settings-setup"));
        } else {
            // This button and "Release number" change nothing by themselves. They set the model's
            // pending action, and the change waits until the alert is confirmed.
            auto* toggle =
                button(m.togglesToDisable() ? QStringLiteral("Disable number") : QStringLiteral("Enable number"),
                       MiniDesignActionKind::secondary, [this] { model_.askToggle(); });
            toggle->setEnabled(summary->canEnable());
            button(QStringLiteral("Copy number"), MiniDesignActionKind::secondary, [this] { screen_.copyNumber(); });
            auto* release = button(QStringLiteral("Release number"), MiniDesignActionKind::secondary,
                                   [this] { model_.askRelease(); });
            release->setObjectName(QStringLiteral("sms.release"));
        }
    }
    if (m.busy())
        caption(m.hasNumber() ? QStringLiteral("Updating your number…") : QStringLiteral("Setting up your number…"),
                Palette::secondaryText());
    // Independent of the summary: when a later read fails, the known number stays and the error
    // appears below it.
    if (const auto& error = m.error()) {
        caption(*error, Palette::systemRed());
        button(QStringLiteral("Refresh status"), MiniDesignActionKind::secondary, [this] { model_.refreshStatus(); });
    }
    // Covers the whole column, including the refresh buttons, so no second request can be clicked
    // while one is running.
    rows->setEnabled(!m.busy());
    content_ = new MiniDesignSection(QStringLiteral("Phone number"), rows, this);
    outer_->addWidget(content_);
    // Shown with the change, not on a later pass of the event loop: what is read or clicked next
    // finds the state the model now holds.
    content_->show();
    syncConfirmation();
}

void NativePhoneSettingsSection::syncConfirmation()
{
    const auto& action = model_.action();
    // The model has nothing to confirm any more, or the section is hidden, so an open alert has to
    // go.
    if (!action || model_.hidden()) {
        if (alert_) {
            QPointer<KitAlert> closing = alert_;
            // Cleared before reject(), whose signal runs the handler below. That handler then sees
            // that shown is no longer the current alert and doesn't dismiss an action on the model
            // a second time.
            alert_ = nullptr;
            closing->reject();
            closing->deleteLater();
        }
        return;
    }
    // render() comes through here on each change, so an alert that is already up is left alone and
    // not stacked.
    if (alert_)
        return;
    const PhoneSettingsStore::Confirmation c = model_.confirmation();
    alert_ = new KitAlert(c.title, c.message, window());
    alert_->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    QAbstractButton* confirm =
        alert_->addButton(c.confirm, c.destructive ? KitAlert::Role::destructive : KitAlert::Role::confirm);
    // Each handler remembers its own alert. If one answer sends both buttonClicked and rejected,
    // the first handler clears alert_ and the second returns at this comparison.
    QPointer<KitAlert> shown = alert_;
    connect(alert_, &KitAlert::buttonClicked, this, [this, confirm, shown](QAbstractButton* clicked) {
        if (shown != alert_)
            return;
        // Cleared before the model is called: its change can run render() and come back here,
        // which must not find the answered alert still current.
        alert_ = nullptr;
        if (clicked == confirm)
            model_.confirm();
        else
            model_.dismissConfirmation();
        shown->deleteLater();
    });
    connect(alert_, &QDialog::rejected, this, [this, shown] {
        if (shown != alert_)
            return;
        alert_ = nullptr;
        model_.dismissConfirmation();
        shown->deleteLater();
    });
    // open() returns at once, so the answer arrives through the two handlers above.
    alert_->open();
}

void NativePhoneSettingsSection::openSetup()
{
    QWidget* page = screen_.setupPage();
    // With a page stack around the section the setup becomes its next page.
    if (MiniAppPageStack* stack = MiniAppPageStack::of(this)) {
        stack->push(page, NativeSMSConnectionView::title());
        return;
    }
    // The settings editor has no page stack of the mini apps: the page opens in a sheet with its own pages.
    KitSheet* sheet = MiniAppPageStack::openInSheet(page, NativeSMSConnectionView::title(), this);
    sheet->setObjectName(QStringLiteral("sms.setup-sheet"));
    sheet->wayOut()->setObjectName(QStringLiteral("sms.setup-done"));
}

} // namespace tessary
