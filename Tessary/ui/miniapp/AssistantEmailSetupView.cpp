/*
 * Builds a setup card from two flags: `calendar` picks which feature the card speaks for, and
 * `hasInbox` picks between the first-time and the "back on" wording. Static helpers make each text
 * from those flags and the assistant's name, so the wording can be read without building a widget.
 * The constructor passes the results to one `MiniDesignIntro` that fills the card, and keeps
 * pointers to its title, message and button for the accessors.
 */
#include "Tessary/ui/miniapp/AssistantEmailSetupView.h"

#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignIntro.h"

#include <QVBoxLayout>

namespace tessary {

QString AssistantEmailSetupView::symbol(bool calendar)
{
    return calendar ? QStringLiteral("calendar") : QStringLiteral("envelope");
}

QString AssistantEmailSetupView::title(const QString& name, bool hasInbox, bool calendar)
{
    // The calendar titles leave `name` out; of the email titles just the first-time one uses it,
    // as in "Give Ada an email address".
    if (calendar)
        return hasInbox ? QStringLiteral("Turn calendar back on") : QStringLiteral("A calendar for your assistant");
    return hasInbox ? QStringLiteral("Turn email back on")
                    : QStringLiteral("Give ") + name + QStringLiteral(" an email address");
}

QString AssistantEmailSetupView::message(const QString& name, bool hasInbox, bool calendar)
{
    // The same text with or without an inbox, so for a calendar `hasInbox` shows in the title and
    // button alone.
    if (calendar)
        return QStringLiteral("Calendar shares ") + name
               + QStringLiteral("’s email address. Enable Email to receive invitations and make plans.");
    return hasInbox ? QStringLiteral("Enable email to give ") + name + QStringLiteral(" access to the inbox again.")
                    : QStringLiteral("Forward emails or CC ") + name
                          + QStringLiteral(" to bring your assistant into the conversation.");
}

QString AssistantEmailSetupView::button(bool hasInbox)
{
    return hasInbox ? QStringLiteral("Manage Email & Calendar") : QStringLiteral("Set up Email & Calendar");
}

QString AssistantEmailSetupView::note(const QString& name)
{
    return QStringLiteral("You approve every email ") + name + QStringLiteral(" sends.");
}

AssistantEmailSetupView::AssistantEmailSetupView(const QString& name, bool hasInbox, bool calendar,
                                                 std::function<void()> open, QWidget* parent)
    : QWidget(parent)
{
    // The card's object name tells the two forms apart, while the button keeps one name in both.
    setObjectName(calendar ? QStringLiteral("calendar-setup") : QStringLiteral("email-setup"));
    // Made before the intro, which takes the button as an argument. `open` is moved into it, so it
    // must not be used further down.
    button_ = new MiniDesignAction(button(hasInbox), QStringLiteral("arrow.right"), MiniDesignActionKind::primary,
                                   false, std::nullopt, std::nullopt, std::move(open));
    button_->setObjectName(QStringLiteral("email-setup-button"));
    auto* intro = new MiniDesignIntro(symbol(calendar), title(name, hasInbox, calendar),
                                      message(name, hasInbox, calendar), button_, note(name), this);
    title_ = intro->titleView();
    message_ = intro->messageView();
    auto* column = new QVBoxLayout(this);
    // No margins of its own: the intro fills the card to its edges.
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(intro);
}

} // namespace tessary
