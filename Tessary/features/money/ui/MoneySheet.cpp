#include "Tessary/features/money/ui/MoneySheet.h"

#include "Tessary/ui/kit/KitScrim.h"
#include "Tessary/ui/style/Palette.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

namespace tessary {

namespace {

// The gap kept between a sheet and the edges of the room it opens in (the kit's sheet inset).
constexpr int sheetInset = 16;

// The sheet's outline, drawn over its pages and letting every press through.
class SheetFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(Palette::controlOutline().current(), 1));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

MoneySheet::MoneySheet(QWidget* parent, bool returnPressesNothing)
    : QDialog(parent), scrim_(new KitScrim(this)), frame_(new SheetFrame(this)),
      returnPressesNothing_(returnPressesNothing)
{
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QWidget* MoneySheet::scrim() const
{
    return scrim_->widget();
}

std::optional<QRect> MoneySheet::room(const QWidget* sheet)
{
    const QWidget* behind = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    if (!behind || !behind->isVisible())
        return std::nullopt;
    QRect content = behind->rect();
    if (const auto* main = qobject_cast<const QMainWindow*>(behind);
        main && main->menuWidget() && main->menuWidget()->isVisible())
        content.setTop(main->menuWidget()->geometry().bottom() + 1);
    content.adjust(sheetInset, sheetInset, -sheetInset, -sheetInset);
    if (content.width() < 160 || content.height() < 120)
        return std::nullopt;
    return QRect(behind->mapToGlobal(content.topLeft()), content.size());
}

QMargins MoneySheet::frameMargins(const QWidget* sheet)
{
    const QWindow* window = sheet->windowHandle();
    return window ? window->frameMargins() : QMargins();
}

std::optional<QSize> MoneySheet::contentRoom(const QWidget* sheet)
{
    const auto space = room(sheet);
    if (!space)
        return std::nullopt;
    const QMargins frame = frameMargins(sheet);
    return QSize(space->width() - frame.left() - frame.right(), space->height() - frame.top() - frame.bottom());
}

void MoneySheet::place()
{
    const auto space = room(this);
    const auto inside = contentRoom(this);
    if (!space || !inside)
        return;
    // The size the layout settles on first: what a sheet sets up as it shows changes its minimum.
    if (layout())
        layout()->activate();
    const QSize fitted(std::min(width(), inside->width()), std::min(height(), inside->height()));
    if (fitted != size())
        resize(fitted);
    // A layout that cannot shrink so far keeps the sheet's top inside the room at least. A window's
    // position is that of its frame.
    const QMargins frame = frameMargins(this);
    const QSize whole = size().grownBy(frame);
    const int x = space->left() + std::max(0, (space->width() - whole.width()) / 2);
    const int y = space->top() + std::max(0, (space->height() - whole.height()) / 2);
    move(x, y);
}

void MoneySheet::showEvent(QShowEvent* event)
{
    if (returnPressesNothing_)
        for (QPushButton* button : findChildren<QPushButton*>()) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    place();
    frame_->raise();
    QDialog::showEvent(event);
}

void MoneySheet::keyPressEvent(QKeyEvent* event)
{
    if (returnPressesNothing_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MoneySheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    frame_->setGeometry(rect());
    frame_->raise();
}

} // namespace tessary
