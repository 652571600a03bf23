#include "Tessary/ui/miniapp/MiniAppPageStack.h"

#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessary {

MiniAppPageStack::MiniAppPageStack(QWidget* root, QString title, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* barBox = new QWidget(this);
    bar_ = new QHBoxLayout(barBox);
    bar_->setContentsMargins(8, 6, 12, 6);
    back_ = new KitTextButton(QString(), MiniDesignText::font(TextStyle::body), 44, 0, barBox);
    back_->setObjectName(QStringLiteral("back"));
    back_->setAccessibleName(QStringLiteral("Back"));
    connect(back_, &QAbstractButton::clicked, this, &MiniAppPageStack::pop);
    title_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                 Palette::primaryText(), barBox);
    title_->setAlignment(Qt::AlignCenter);
    trailingSlot_ = new QWidget(barBox);
    auto* trailing = new QHBoxLayout(trailingSlot_);
    trailing->setContentsMargins(0, 0, 0, 0);
    bar_->addWidget(back_, 0);
    bar_->addWidget(title_, 1);
    bar_->addWidget(trailingSlot_, 0);
    column->addWidget(barBox);
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_, 1);
    root->setParent(pages_);
    pages_->addWidget(root);
    entries_.push_back({root, std::move(title), nullptr});
    syncBar();
}

void MiniAppPageStack::push(QWidget* page, QString title, QWidget* trailing)
{
    if (trailing)
        trailing->setParent(trailingSlot_);
    if (QWidget* below = entries_.back().trailing)
        below->hide();
    page->setParent(pages_);
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
    entries_.push_back({page, std::move(title), trailing});
    syncBar();
    emit topChanged();
}

void MiniAppPageStack::pop()
{
    if (entries_.size() <= 1)
        return;
    Entry gone = entries_.back();
    entries_.pop_back();
    if (gone.trailing) {
        gone.trailing->hide();
        gone.trailing->deleteLater();
    }
    if (gone.page) {
        pages_->removeWidget(gone.page);
        gone.page->hide();
        gone.page->deleteLater();
    }
    pages_->setCurrentWidget(entries_.back().page);
    syncBar();
    emit topChanged();
}

void MiniAppPageStack::popTo(QWidget* page)
{
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [page](const Entry& e) { return e.page == page; });
    if (found == entries_.end())
        return;
    while (entries_.back().page != page)
        pop();
}

void MiniAppPageStack::setTitle(QWidget* page, const QString& title)
{
    for (Entry& e : entries_)
        if (e.page == page)
            e.title = title;
    syncBar();
}

void MiniAppPageStack::setRootLeading(QWidget* item)
{
    if (rootLeading_)
        rootLeading_->deleteLater();
    rootLeading_ = item;
    if (item) {
        item->setParent(back_->parentWidget());
        bar_->insertWidget(0, item);
    }
    syncBar();
}

QWidget* MiniAppPageStack::top() const
{
    return entries_.back().page;
}

QWidget* MiniAppPageStack::root() const
{
    return entries_.front().page;
}

void MiniAppPageStack::syncBar()
{
    const bool pushed = entries_.size() > 1;
    back_->setVisible(pushed);
    if (rootLeading_)
        rootLeading_->setVisible(!pushed);
    if (pushed)
        back_->setText(QStringLiteral("\u2039 ") + entries_[entries_.size() - 2].title);
    title_->setText(entries_.back().title);
    QWidget* trailing = entries_.back().trailing;
    if (trailing) {
        if (trailingSlot_->layout()->indexOf(trailing) < 0)
            trailingSlot_->layout()->addWidget(trailing);
        trailing->show();
    }
    // The title stays centred: both sides take the same room.
    const int leading = pushed ? back_->sizeHint().width() : rootLeading_ ? rootLeading_->sizeHint().width() : 0;
    const int side = std::max(leading, trailing ? trailing->sizeHint().width() : 0);
    back_->setMinimumWidth(pushed ? side : 0);
    trailingSlot_->setMinimumWidth(side);
}

MiniAppPageStack* MiniAppPageStack::of(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* stack = qobject_cast<MiniAppPageStack*>(w))
            return stack;
    return nullptr;
}

} // namespace tessary
