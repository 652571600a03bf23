#include "Tessary/ui/navigation/NavigationStack.h"

#include "TessaryCore/base/WidgetEnvironment.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessary {

namespace {

constexpr const char* kProperty = "tessary.navigationStack";

// The bar: the theme's background with a hairline under it.
class NavigationBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::background().current());
        painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::separator().current());
    }
};

} // namespace

NavigationStack::NavigationStack(QWidget* root, PageFactory pages, Bar bar, QWidget* parent)
    : QWidget(parent), pages_(std::move(pages)), barMode_(bar), root_(root)
{
    environment::put(this, kProperty, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    bar_ = new NavigationBar(this);
    bar_->setFixedHeight(44);
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(8, 0, 8, 0);
    back_ = new QPushButton(SystemSymbol::icon(QStringLiteral("chevron.left"), Palette::accent().current(), 17), tr("Back"),
                            bar_);
    back_->setObjectName(QStringLiteral("navigation-back"));
    back_->setFlat(true);
    connect(back_, &QPushButton::clicked, this, &NavigationStack::goBack);
    title_ = new QLabel(bar_);
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    QFont titleFont = title_->font();
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    row->addWidget(back_);
    row->addWidget(title_, 1);
    // Balances the leading controls so the title stays centred.
    row->addSpacing(back_->sizeHint().width());
    column->addWidget(bar_);

    stack_ = new QStackedWidget(this);
    root_->setParent(stack_);
    stack_->addWidget(root_);
    root_->installEventFilter(this);
    column->addWidget(stack_, 1);
    syncBar();
}

QWidget* NavigationStack::topPage() const { return pushed_.isEmpty() ? root_ : pushed_.last(); }

QString NavigationStack::title() const { return topPage()->windowTitle(); }

void NavigationStack::setRootLeadingItem(QWidget* item)
{
    rootLeading_ = item;
    item->setParent(bar_);
    static_cast<QHBoxLayout*>(bar_->layout())->insertWidget(0, item);
    syncBar();
}

void NavigationStack::setPath(const QList<NavigationEntry>& path)
{
    qsizetype shared = 0;
    while (shared < path.size() && shared < qsizetype(path_.size()) && path[shared] == path_[size_t(shared)])
        ++shared;
    truncate(shared);
    for (qsizetype i = shared; i < path.size(); ++i)
        append(path[i]);
    syncBar();
}

void NavigationStack::push(const NavigationEntry& entry)
{
    append(entry);
    syncBar();
    emit pathChanged();
}

void NavigationStack::pop()
{
    if (path_.empty())
        return;
    truncate(qsizetype(path_.size()) - 1);
    syncBar();
    emit pathChanged();
}

void NavigationStack::goBack()
{
    QWidget* top = topPage();
    for (const auto& [widget, allowsBack] : std::as_const(backGuards_))
        if (widget && (widget == top || top->isAncestorOf(widget)) && allowsBack && !allowsBack())
            return;
    pop();
}

void NavigationStack::setBackGuard(QWidget* page, std::function<bool()> allowsBack)
{
    backGuards_.removeIf([page](const auto& guard) { return !guard.first || guard.first == page; });
    backGuards_.append({QPointer<QWidget>(page), std::move(allowsBack)});
}

void NavigationStack::truncate(qsizetype depth)
{
    while (qsizetype(path_.size()) > depth) {
        path_.pop_back();
        QWidget* page = pushed_.takeLast();
        stack_->removeWidget(page);
        page->deleteLater();
    }
}

void NavigationStack::append(const NavigationEntry& entry)
{
    QWidget* page = pages_ ? pages_(entry, stack_) : nullptr;
    if (!page)
        page = new QWidget(stack_);
    page->installEventFilter(this);
    stack_->addWidget(page);
    path_.push_back(entry);
    pushed_.append(page);
}

void NavigationStack::syncBar()
{
    stack_->setCurrentWidget(topPage());
    const bool pushed = !path_.empty();
    bar_->setVisible(barMode_ == Bar::always || pushed);
    back_->setVisible(pushed);
    if (rootLeading_)
        rootLeading_->setVisible(!pushed);
    title_->setText(title());
}

bool NavigationStack::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange && watched == topPage())
        title_->setText(title());
    return QWidget::eventFilter(watched, event);
}

NavigationStack* NavigationStack::of(const QObject* widget)
{
    return environment::find<NavigationStack>(widget, kProperty);
}

} // namespace tessary

namespace tessary {

namespace {

class TitleFollower : public QObject {
public:
    TitleFollower(QWidget* page, QWidget* screen) : QObject(screen), page_(page) { screen->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange && page_)
            page_->setWindowTitle(static_cast<QWidget*>(watched)->windowTitle());
        return false;
    }

private:
    QPointer<QWidget> page_;
};

} // namespace

void NavigationStack::adoptTitle(QWidget* page, QWidget* screen)
{
    if (!page || !screen)
        return;
    page->setWindowTitle(screen->windowTitle());
    new TitleFollower(page, screen);
}

} // namespace tessary
