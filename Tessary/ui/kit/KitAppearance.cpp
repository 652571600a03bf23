#include "Tessary/ui/kit/KitAppearance.h"

#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Theme.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>

namespace tessary {

namespace {

// Applies its widget's colours again when the traits they were made for are no longer the current
// ones. The window repaints every widget when the appearance changes, so the paint is where to look.
// It lives as long as what it colours: the widget itself, or an action shown in the widget.
class AppearanceFollower : public QObject {
public:
    AppearanceFollower(QObject* owner, QWidget* widget, std::function<void()> apply)
        : QObject(owner), widget_(widget), apply_(std::move(apply))
    {
        widget->installEventFilter(this);
    }

    void setApply(std::function<void()> apply) { apply_ = std::move(apply); }

    void apply()
    {
        traits_ = Theme::traits();
        apply_();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_ && event->type() == QEvent::Paint && !(Theme::traits() == traits_))
            apply();
        return false;
    }

private:
    QPointer<QWidget> widget_;
    std::function<void()> apply_;
    ThemeTraits traits_;
};

void follow(QObject* owner, QWidget* widget, std::function<void()> apply)
{
    AppearanceFollower* follower = nullptr;
    for (QObject* child : owner->children())
        if ((follower = dynamic_cast<AppearanceFollower*>(child)))
            break;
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
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
}

void followAppearance(QWidget* widget, std::function<void()> apply)
{
    follow(widget, widget, std::move(apply));
}

void setAppearanceSheet(QWidget* widget, std::function<QString()> sheet)
{
    followAppearance(widget, [widget, sheet = std::move(sheet)] {
        const QString text = sheet();
        if (widget->styleSheet() != text)
            widget->setStyleSheet(text);
    });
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
    follow(action, menu, [action, symbol, colour, points] { action->setIcon(SystemSymbol::icon(symbol, colour.current(), points)); });
}

} // namespace tessary
