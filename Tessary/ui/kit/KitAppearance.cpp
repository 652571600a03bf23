/*
 * Gives widgets and actions colours that follow the theme, and clears the backgrounds of fields,
 * lists and scroll areas. Each helper finds or creates a follower object owned by what it colours,
 * applies the colours at once, and leaves the follower to apply them again at the first paint
 * under different traits. An owner has at most one follower for a callback and one for palette
 * roles, so repeated calls reuse them.
 */
#include "Tessary/ui/kit/KitAppearance.h"

#include "Tessary/ui/kit/KitFocusRing.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/style/Theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>

#include <map>

namespace tessary {

namespace {

// Applies its widget's colours again when the traits they were made for are no longer the current
// ones. The window repaints every widget when the appearance changes, so the paint is where to look.
// It lives as long as what it colours: the widget itself, or an action shown in the widget.
class AppearanceWatch : public QObject {
public:
    // Only installs the filter. applyColours() is still pure virtual here, so whoever creates a
    // follower calls apply() once it is fully built.
    AppearanceWatch(QObject* owner, QWidget* widget) : QObject(owner), widget_(widget)
    {
        widget->installEventFilter(this);
    }

    void apply()
    {
        // Noted before the colours are applied, so a paint set off by applying them finds matching
        // traits and does not start over.
        traits_ = Theme::traits();
        applyColours();
    }

protected:
    virtual void applyColours() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter runs ahead of the widget's own paint handling, so this very paint uses the
        // new colours.
        if (watched == widget_ && event->type() == QEvent::Paint && !(Theme::traits() == traits_))
            apply();
        // The paint must still reach the widget.
        return false;
    }

private:
    // The watched widget need not be the owner: a menu can go before the action that owns the
    // follower, and the pointer then turns null.
    QPointer<QWidget> widget_;
    ThemeTraits traits_;
};

class AppearanceFollower : public AppearanceWatch {
public:
    AppearanceFollower(QObject* owner, QWidget* widget, std::function<void()> apply)
        : AppearanceWatch(owner, widget), apply_(std::move(apply))
    {
    }

    void setApply(std::function<void()> apply) { apply_ = std::move(apply); }

protected:
    void applyColours() override { apply_(); }

private:
    std::function<void()> apply_;
};

// The palette colours a widget holds by role, kept apart from its follower so that a widget can
// have both (a button's icon and its text).
class PaletteFollower : public AppearanceWatch {
public:
    // A text view paints in its viewport, never in itself.
    explicit PaletteFollower(QWidget* widget)
        : AppearanceWatch(widget, qobject_cast<QAbstractScrollArea*>(widget)
                                      ? static_cast<QAbstractScrollArea*>(widget)->viewport()
                                      : widget),
          widget_(widget)
    {
    }

    void set(QPalette::ColorRole role, const DynamicColour& colour) { colours_[role] = colour; }

protected:
    void applyColours() override
    {
        // Starts from the widget's present palette, so roles not held here, such as a transparent
        // Base, survive.
        QPalette palette = widget_->palette();
        for (const auto& [role, colour] : colours_)
            palette.setColor(role, colour.current());
        widget_->setPalette(palette);
    }

private:
    // The widget whose palette is set, which for a scroll area differs from the viewport being
    // watched. The follower is its child, so a plain pointer is enough.
    QWidget* widget_;
    std::map<QPalette::ColorRole, DynamicColour> colours_;
};

// The follower of that kind the owner already has, if any.
template <class Follower>
Follower* followerOf(QObject* owner)
{
    // The followers declare no Q_OBJECT, which qobject_cast needs, hence dynamic_cast.
    for (QObject* child : owner->children())
        if (auto* follower = dynamic_cast<Follower*>(child))
            return follower;
    return nullptr;
}

void follow(QObject* owner, QWidget* widget, std::function<void()> apply)
{
    // A second callback for the same owner replaces the first. An icon, a picture and a style
    // sheet set on one widget through these helpers therefore displace each other, while its
    // palette colours stay.
    AppearanceFollower* follower = followerOf<AppearanceFollower>(owner);
    if (follower)
        follower->setApply(std::move(apply));
    else
        follower = new AppearanceFollower(owner, widget, std::move(apply));
    follower->apply();
}

} // namespace

void makeSeeThrough(QScrollArea* scroll)
{
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Call this after setWidget(), which turns the page's background filling on; with no page yet,
    // only the area and its viewport are changed.
    if (QWidget* page = scroll->widget())
        page->setAutoFillBackground(false);
}

void makeSeeThrough(QAbstractItemView* list)
{
    list->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
}

void makeSeeThrough(QLineEdit* field)
{
    field->setFrame(false);
    KitFocusRing::boxInPanel(field);
    QPalette palette = field->palette();
    // Transparent is the same in every appearance, so it is set directly and needs no follower.
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
}

void makeSeeThroughText(QAbstractScrollArea* text)
{
    QPalette palette = text->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    text->setPalette(palette);
    // Comes after the transparent Base is in place, since the follower builds on the palette it
    // finds.
    setPaletteColour(text, QPalette::Text, Palette::primaryText());
    text->viewport()->setAutoFillBackground(false);
}

void followAppearance(QWidget* widget, std::function<void()> apply)
{
    follow(widget, widget, std::move(apply));
}

void setAppearanceSheet(QWidget* widget, std::function<QString()> sheet)
{
    followAppearance(widget, [widget, sheet = std::move(sheet)] {
        const QString text = sheet();
        // Setting a style sheet makes Qt style the widget afresh, so an unchanged text is skipped.
        if (widget->styleSheet() != text)
            widget->setStyleSheet(text);
    });
}

void setPaletteColour(QWidget* widget, QPalette::ColorRole role, DynamicColour colour)
{
    PaletteFollower* follower = followerOf<PaletteFollower>(widget);
    if (!follower)
        follower = new PaletteFollower(widget);
    // Setting a role again overwrites its colour, and apply() then sets every role held so far.
    follower->set(role, colour);
    follower->apply();
}

void setSymbolIcon(QAbstractButton* button, const QString& symbol, DynamicColour colour, double points)
{
    followAppearance(button, [button, symbol, colour, points] {
        button->setIcon(SystemSymbol::icon(symbol, colour.current(), points));
    });
}

void setSymbolPicture(QLabel* label, const QString& symbol, DynamicColour colour, double points, int side)
{
    followAppearance(label, [label, symbol, colour, points, side] {
        label->setPixmap(SystemSymbol::icon(symbol, colour.current(), points).pixmap(side, side));
    });
}

void setSymbolIcon(QAction* action, QMenu* menu, const QString& symbol, DynamicColour colour, double points)
{
    // The action owns the follower, so the captured pointer stays valid as long as the callback;
    // an action is never painted itself, so the menu's paint is watched.
    follow(action, menu,
           [action, symbol, colour, points] { action->setIcon(SystemSymbol::icon(symbol, colour.current(), points)); });
}

} // namespace tessary
