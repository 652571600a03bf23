#include "Tessary/ui/miniapp/AssistantEmailSetupView.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

namespace {

// The variant's symbol on the canvas colour, in a tile outlined by the separator.
class SetupTile : public QWidget {
public:
    SetupTile(QString symbol, QWidget* parent) : QWidget(parent), symbol_(std::move(symbol)) { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(Palette::separator().current(), 1));
        p.setBrush(Palette::canvas().current());
        p.drawRoundedRect(box, 20, 20);
        SystemSymbol::paint(p, box, symbol_, Palette::primaryText().current(), 32);
    }

private:
    QString symbol_;
};

MiniDesignLabel* centred(const QString& text, const QFont& font, const DynamicColour& colour, QWidget* parent)
{
    auto* label = new MiniDesignLabel(text, font, colour, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

QString AssistantEmailSetupView::symbol(bool calendar)
{
    return calendar ? QStringLiteral("calendar") : QStringLiteral("envelope");
}

QString AssistantEmailSetupView::title(const QString& name, bool hasInbox, bool calendar)
{
    if (calendar)
        return hasInbox ? QStringLiteral("Turn calendar back on") : QStringLiteral("A calendar for your assistant");
    return hasInbox ? QStringLiteral("Turn email back on")
                    : QStringLiteral("Give ") + name + QStringLiteral(" an email address");
}

QString AssistantEmailSetupView::message(const QString& name, bool hasInbox, bool calendar)
{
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
    setObjectName(calendar ? QStringLiteral("calendar-setup") : QStringLiteral("email-setup"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 72, 8, 72);
    column->setSpacing(28);
    auto* tile = new SetupTile(symbol(calendar), this);
    column->addWidget(tile, 0, Qt::AlignHCenter);

    auto* words = new QVBoxLayout;
    words->setSpacing(12);
    title_ = centred(title(name, hasInbox, calendar), MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold),
                     Palette::primaryText(), this);
    message_ = centred(message(name, hasInbox, calendar), MiniDesignText::font(TextStyle::body),
                       Palette::secondaryText(), this);
    words->addWidget(title_);
    words->addWidget(message_);
    column->addLayout(words);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(16);
    button_ = new MiniDesignAction(button(hasInbox), QStringLiteral("arrow.right"), MiniDesignActionKind::primary,
                                   false, std::nullopt, std::nullopt, std::move(open), this);
    button_->setObjectName(QStringLiteral("email-setup-button"));
    actions->addWidget(button_);
    auto* noteRow = new QHBoxLayout;
    noteRow->setSpacing(6);
    noteRow->addStretch(1);
    auto* shield = new QLabel(this);
    const double points = MiniDesignText::pointSize(TextStyle::footnote);
    setSymbolPicture(shield, QStringLiteral("checkmark.shield"), Palette::secondaryText(), points,
                     int(SystemSymbol::side(points) + 0.5));
    shield->setAccessibleName(QString());
    auto* noteText =
        new MiniDesignLabel(note(name), MiniDesignText::font(TextStyle::footnote), Palette::secondaryText(), this);
    noteRow->addWidget(shield);
    noteRow->addWidget(noteText);
    noteRow->addStretch(1);
    actions->addLayout(noteRow);
    column->addLayout(actions);
}

} // namespace tessary
