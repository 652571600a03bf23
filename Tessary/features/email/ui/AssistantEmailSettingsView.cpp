/*
 * Builds the settings for an assistant's username and mailbox from Qt widgets that draw what two
 * stores hold. A click or edit goes to a store, the store emits changed, and render shows the new
 * state. The username section keeps its widgets and updates them in place, while the mailbox
 * section is built anew at each change. A moved store revision also replaces the username section.
 * Mailbox actions go through confirm, which opens an alert and calls perform only when its
 * confirming button is clicked.
 */
#include "Tessary/features/email/ui/AssistantEmailSettingsView.h"

#include "Tessary/features/email/ui/AssistantEmailLibraryView.h"
#include "Tessary/features/email/ui/EmailLayout.h"
#include "Tessary/platform/Pasteboard.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignBadge.h"
#include "Tessary/ui/kit/MiniDesignExitProtection.h"
#include "Tessary/ui/kit/MiniDesignField.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignRow.h"
#include "Tessary/ui/kit/MiniDesignSection.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>

namespace tessary {

// ---- username ----

AssistantUsernameSection::AssistantUsernameSection(EmailUsernameScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(*screen), model_(screen->store())
{
    // The screen becomes a child of the section and goes with it, so screen_ and model_, held as
    // plain references, must not be used by anything that outlives the section.
    screen->setParent(this);
    setObjectName(QStringLiteral("username-section"));
    auto* content = new QWidget;
    QVBoxLayout* column = flatColumn(content, 12);

    permanent_ = new QWidget(content);
    QVBoxLayout* permanentLines = flatColumn(permanent_, 6);
    permanentText_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                         Palette::primaryText(), permanent_);
    permanentText_->setObjectName(QStringLiteral("username-permanent"));
    permanentText_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    permanentLines->addWidget(permanentText_);
    permanentLines->addWidget(
        emailText(QStringLiteral("Your username and email address are permanent after email activation."),
                  MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), permanent_));
    column->addWidget(permanent_);

    editable_ = new QWidget(content);
    QVBoxLayout* editLines = flatColumn(editable_, 8);
    field_ = new QLineEdit(editable_);
    field_->setObjectName(QStringLiteral("assistant-username"));
    field_->setAccessibleName(QStringLiteral("Username"));
    field_->setPlaceholderText(QStringLiteral("Your assistant’s username"));
    field_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // textEdited fires for the user's edits but not for setText, so the setText in render does not
    // come back here as a new draft.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setDraft(text); });
    editLines->addWidget(new MiniDesignField(QStringLiteral("Username"), Qt::AlignBaseline, field_, editable_));
    editLines->addWidget(emailText(QStringLiteral("Use 3–30 letters, numbers, dots, hyphens or underscores."),
                                   MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), editable_));
    save_ = new MiniDesignAction(
        QStringLiteral("Save username"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
        std::nullopt, [this] { model_.save(); }, editable_);
    save_->setObjectName(QStringLiteral("save-username"));
    editLines->addWidget(save_);
    // Return does not pass through the save button, so its enabled state does not hold this path
    // back and the store is asked directly.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (model_.saveEnabled())
            model_.save();
    });
    column->addWidget(editable_);

    loading_ = new MiniDesignLabel(QStringLiteral("Loading username…"), MiniDesignText::font(TextStyle::body),
                                   Palette::secondaryText(), content);
    column->addWidget(loading_);
    failure_ = new QWidget(content);
    QVBoxLayout* failureLines = flatColumn(failure_, 8);
    errorText_ = emailText(QString(), MiniDesignText::font(TextStyle::body), Palette::systemRed(), failure_);
    errorText_->setObjectName(QStringLiteral("username-error"));
    failureLines->addWidget(errorText_);
    auto* retry =
        new KitTextButton(QStringLiteral("Try again"), MiniDesignText::font(TextStyle::body), 44, 0, failure_);
    retry->setAccessibleName(retry->text());
    connect(retry, &QAbstractButton::clicked, this, [this] { screen_.readAgain(); });
    failureLines->addWidget(retry, 0, Qt::AlignLeft);
    retry_ = retry;
    column->addWidget(failure_);

    QVBoxLayout* outer = flatColumn(this, 0);
    outer->addWidget(new MiniDesignSection(QStringLiteral("Username"), content, this));

    connect(&model_, &ChangeNotifier::changed, this, &AssistantUsernameSection::render);
    // Draws the state the store already has; a later one arrives through changed.
    render();
}

AssistantUsernameSection::~AssistantUsernameSection()
{
    // The section can be replaced while the page around it stays, so its report is withdrawn here.
    // The guard may be gone first, in which case the pointer is null.
    if (guard_)
        guard_->release(QString::fromLatin1(AssistantUsernameStore::exitOwner));
}

void AssistantUsernameSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Looked up on showing, because the constructor can run before the section has its final place
    // among the parent widgets. Once found, the guard is kept for later showings.
    if (!guard_)
        guard_ = MiniDesignExitProtection::find(this);
}

void AssistantUsernameSection::render()
{
    // Without an identity both the permanent text and the editor are hidden: the loading line
    // shows until an identity or an error arrives. An error does not hide the editor, so a failure
    // with an unlocked identity shows the field and the message together.
    const auto& identity = model_.identity();
    permanent_->setVisible(identity && identity->locked);
    permanentText_->setText(model_.permanentText());
    editable_->setVisible(identity && !identity->locked);
    // setText moves the cursor to the end and clears the undo history, so it is called only when
    // the store's draft differs from what the field shows. Typing in the middle of a name would
    // otherwise throw the cursor to the end.
    if (field_->text() != model_.draft())
        field_->setText(model_.draft());
    save_->setTitle(model_.busy() ? QStringLiteral("Saving username") : QStringLiteral("Save username"));
    save_->setBusy(model_.busy());
    save_->setEnabled(model_.saveEnabled());
    loading_->setVisible(!identity && !model_.error());
    failure_->setVisible(model_.error().has_value());
    retry_->setVisible(model_.offersRetry());
    errorText_->setText(model_.error().value_or(QString()));
    // Only changes are told to the guard: a section never edited reports nothing until it goes.
    if (guard_ && (model_.isDirty() != reportedDirty_ || model_.busy() != reportedBusy_))
        guard_->update(QString::fromLatin1(AssistantUsernameStore::exitOwner), model_.isDirty(), model_.busy());
    reportedDirty_ = model_.isDirty();
    reportedBusy_ = model_.busy();
}

// ---- e-mail and calendar ----

AssistantEmailSettingsSections::AssistantEmailSettingsSections(EmailSettingsScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(*screen), services_(screen->services()), model_(screen->store()), confirming_(this)
{
    screen->setParent(this);
    setObjectName(QStringLiteral("email-settings"));
    column_ = flatColumn(this, 32);
    connect(&model_, &ChangeNotifier::changed, this, &AssistantEmailSettingsSections::render);
    render();
}

AssistantEmailSettingsSections::~AssistantEmailSettingsSections()
{
    // The alert's parent is the window, not this widget, so it would stay open after the sections
    // are gone. If it has already closed, WA_DeleteOnClose has deleted it and the pointer is null.
    if (confirmation_)
        confirmation_->deleteLater();
}

// Keeps the username section as long as the store's revision stands still and then only follows
// the busy state. For example, built at revision 4, it survives each change that still reports 4,
// with its unsaved draft; at 5 it is replaced and the draft goes with it. The first call builds it
// because username_ is null.
void AssistantEmailSettingsSections::remakeUsername()
{
    // A finished change makes the username section afresh, which loads the username again.
    if (username_ && usernameRevision_ == model_.revision()) {
        username_->setEnabled(!model_.busy());
        return;
    }
    if (username_) {
        // deleteLater waits for the event loop, so the old section is hidden at once to keep it
        // from showing beside the new one.
        username_->hide();
        username_->deleteLater();
    }
    usernameRevision_ = model_.revision();
    username_ = new AssistantUsernameSection(screen_.openUsername(), this);
    username_->setEnabled(!model_.busy());
    // Position 0 keeps the username above the mailbox section, which render appends at the end.
    column_->insertWidget(0, username_);
}

void AssistantEmailSettingsSections::confirm(const QString& action)
{
    // No alert opens unless the store gives an address for the action and the flag accepts being
    // set. The address is tested first, so a refused action leaves the flag untouched.
    const std::optional<QString> address = model_.confirm(action);
    if (!address || !confirming_.set(true))
        return;
    auto* alert = new KitAlert(model_.dialogTitle(action), model_.dialogMessage(action), window());
    alert->setObjectName(QStringLiteral("email-confirmation"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    QAbstractButton* yes = alert->addButton(
        model_.dialogConfirm(action), action == u"delete" ? KitAlert::Role::destructive : KitAlert::Role::confirm);
    // The dialog may have closed (and the pending action gone) by the time its button reports.
    connect(alert, &KitAlert::buttonClicked, this, [this, yes, action](QAbstractButton* clicked) {
        confirming_.set(false);
        if (clicked == yes)
            model_.perform(action);
    });
    // A dialog can also finish without a button click, so the flag is cleared here too. After a
    // click this merely sets false again.
    connect(alert, &QDialog::finished, this, [this] { confirming_.set(false); });
    confirmation_ = alert;
    // open returns at once; the answer comes later through the two connections above, which end by
    // themselves if this widget is destroyed.
    alert->open();
}

// Does nothing while there is no summary, when the summary has no account, or when the services
// carry no pasteboard.
void AssistantEmailSettingsSections::copyAddress()
{
    const auto& summary = model_.summary();
    if (summary && summary->account && services_.pasteboard)
        services_.pasteboard->setText(*summary->account, false);
}

void AssistantEmailSettingsSections::push(QWidget* page, const QString& title)
{
    if (MiniAppPageStack* stack = MiniAppPageStack::of(this)) {
        stack->push(page, title);
        return;
    }
    // Outside a mini app (the assistant's settings), the page opens in a sheet of its own.
    MiniAppPageStack::openInSheet(page, title, this);
}

void AssistantEmailSettingsSections::openInbox()
{
    // services_ refers to the set the whole screen uses, so onAsk is cleared on a copy, and the
    // settings' own services keep theirs.
    EmailServices inboxServices = services_;
    inboxServices.onAsk = nullptr;
    push(new AssistantEmailLibraryView(new EmailInboxScreen(inboxServices)), QStringLiteral("Email"));
}

void AssistantEmailSettingsSections::openCalendar()
{
    // The calendar is optional twice over: the services may have no maker for it, and the maker
    // may return null. Either way nothing is pushed.
    if (!services_.calendar)
        return;
    // Made under this section, so that it finds the screens' environment (the app state) as it is made.
    if (QWidget* calendar = services_.calendar(this))
        push(calendar, QStringLiteral("Calendar"));
}

// Runs at each store change and builds the mailbox section from nothing, so its widgets must hold
// no state of their own and pointers to them must not be kept across changes. The first matching
// case of unavailable, summary and loading is drawn, or none of them, and an error is added below.
void AssistantEmailSettingsSections::render()
{
    remakeUsername();
    if (section_) {
        // A change can be set off by a button inside this section whose click handler is still
        // running, so the section is hidden now and deleted only when control is back in the event
        // loop.
        section_->hide();
        section_->deleteLater();
    }
    auto* content = new QWidget;
    QVBoxLayout* column = flatColumn(content, 16);
    if (model_.showsUnavailable()) {
        column->addWidget(new MiniDesignNotice(QStringLiteral("Email isn’t available"),
                                               QStringLiteral("Please try again later."), QStringLiteral("envelope"),
                                               content));
    } else if (model_.showsSummary()) {
        // The address can be missing while the summary shows; the badge and footer are still drawn
        // then.
        if (const auto address = model_.summaryAddress()) {
            auto* shown = new MiniDesignLabel(*address, MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                              Palette::primaryText(), content);
            shown->setObjectName(QStringLiteral("email-address"));
            shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            column->addWidget(shown);
        }
        const auto badge = model_.badge();
        const DynamicColour& colour = badge == AssistantEmailSettingsStore::Badge::enabled
                                          ? Palette::success()
                                          : Palette::tone(MiniDesignIconTone::ochre);
        auto* badgeView = new MiniDesignBadge(AssistantEmailSettingsStore::badgeText(badge), colour, content);
        badgeView->setObjectName(QStringLiteral("email-badge"));
        column->addWidget(badgeView, 0, Qt::AlignLeft);
        column->addWidget(new MiniDesignFooter(model_.footer(services_.assistantName()), false, content));
        if (model_.showsEnable()) {
            auto* enable = new MiniDesignAction(
                model_.enableTitle(), QStringLiteral("envelope"), MiniDesignActionKind::primary, model_.busy(),
                std::nullopt, std::nullopt, [this] { confirm(QStringLiteral("enable")); }, content);
            enable->setObjectName(QStringLiteral("email-enable"));
            enable->setEnabled(model_.enableEnabled() && !model_.busy());
            column->addWidget(enable);
        }
        if (model_.showsAccountActions()) {
            auto* copy = new MiniDesignAction(
                QStringLiteral("Copy address"), QStringLiteral("doc.on.doc"), MiniDesignActionKind::secondary, false,
                std::nullopt, std::nullopt, [this] { copyAddress(); }, content);
            copy->setObjectName(QStringLiteral("email-copy"));
            column->addWidget(copy);
            if (model_.showsLinks()) {
                // The flag in each tuple picks both the object name and the slot: true gives
                // "open-calendar" and openCalendar, false gives "open-inbox" and openInbox. The
                // links appear only together with the account actions.
                for (const auto& [title, symbol, calendar] :
                     {std::tuple{"Open calendar", "calendar", true}, std::tuple{"Open inbox", "tray", false}}) {
                    auto* link = new KitRowButton(
                        new MiniDesignRow(QString::fromLatin1(title), QString(), QString::fromLatin1(symbol)), content);
                    link->setAccessibleName(QString::fromLatin1(title));
                    link->setObjectName(calendar ? QStringLiteral("open-calendar") : QStringLiteral("open-inbox"));
                    connect(link, &QAbstractButton::clicked, this,
                            calendar ? &AssistantEmailSettingsSections::openCalendar
                                     : &AssistantEmailSettingsSections::openInbox);
                    column->addWidget(link);
                }
            }
            auto* manage = new QToolButton(content);
            manage->setObjectName(QStringLiteral("email-manage"));
            manage->setText(QStringLiteral("Manage inbox"));
            manage->setAccessibleName(QStringLiteral("Manage inbox"));
            setSymbolIcon(manage, QStringLiteral("ellipsis.circle"), Palette::kitInk(), 15);
            manage->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            manage->setPopupMode(QToolButton::InstantPopup);
            manage->setAutoRaise(true);
            manage->setMinimumHeight(44);
            // setMenu does not take ownership, so the button is made the menu's parent and the two
            // go together at the next rebuild.
            auto* menu = new QMenu(manage);
            for (const auto& item : model_.menu()) {
                QAction* entry = menu->addAction(item.title);
                setSymbolIcon(entry, menu, item.symbol,
                              item.destructive ? Palette::destructive() : Palette::primaryText(), 15);
                // The action is copied into the lambda because item ends with the loop, long
                // before an entry is chosen. Each entry goes through confirm rather than straight
                // to perform.
                connect(entry, &QAction::triggered, this, [this, action = item.action] { confirm(action); });
            }
            manage->setMenu(menu);
            column->addWidget(manage, 0, Qt::AlignLeft);
        }
    } else if (model_.showsLoading()) {
        column->addWidget(new MiniDesignLoading(QStringLiteral("Loading email"), 2, content));
    }
    // Stands outside the cases above, so an error leaves a shown address and badge in place and
    // adds its notice under them. "Try again" calls readAgain on the screen and does not pass on
    // the action that failed.
    if (const auto& error = model_.error()) {
        column->addWidget(new MiniDesignNotice(QStringLiteral("Couldn’t finish"), *error,
                                               QStringLiteral("exclamationmark.circle"), content));
        column->addWidget(new MiniDesignAction(
            QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
            std::nullopt, [this] { screen_.readAgain(); }, content));
    }
    section_ = new MiniDesignSection(QStringLiteral("Email & Calendar"), content, this);
    // Disabling the section disables its children too, so while the store is busy neither the
    // links, the menu nor "Try again" can be clicked.
    section_->setEnabled(!model_.busy());
    column_->addWidget(section_);
}

AssistantEmailSettingsView::AssistantEmailSettingsView(EmailSettingsScreen* screen, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::form, nullptr, parent)
{
    setObjectName(QStringLiteral("email-calendar-settings"));
    sections_ = new AssistantEmailSettingsSections(screen, this);
    column()->addWidget(sections_);
    // The stretch takes the spare height, which keeps the sections at the top of a tall page.
    column()->addStretch(1);
}

} // namespace tessary
