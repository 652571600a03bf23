/*
 * Covers a host widget with a page that has a title bar and one replaceable content widget. The
 * close button and Escape merely emit dismissRequested; dismiss() hides the page, emits dismissed
 * and schedules its deletion. An event filter on the host keeps the page the host's size.
 */
#include "Tessary/features/calls/ui/CallsSheet.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

CallsSheet::CallsSheet(const QString& title, const QString& buttonLabel, const QString& glyph, QWidget* host)
    : QWidget(host)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    layout_ = flatColumn(this, 0);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 10, 16, 10);
    auto* titleLabel =
        new MiniDesignLabel(title, MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(), bar);
    titleLabel->setAlignment(Qt::AlignCenter);
    auto* button = new QPushButton(bar);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(buttonLabel);
    if (glyph.isEmpty()) {
        button->setText(buttonLabel);
    } else {
        setSymbolIcon(button, glyph, Palette::primaryText(), SystemSymbol::points(18));
        button->setToolTip(buttonLabel);
    }
    button_ = button;
    connect(button, &QPushButton::clicked, this, &CallsSheet::dismissRequested);
    // The title stays centred: the leading spacer is as wide as the button.
    barLayout->addSpacing(button->sizeHint().width());
    barLayout->addWidget(titleLabel, 1);
    barLayout->addWidget(button);
    layout_->addWidget(bar);

    // Without a host the sheet keeps its own geometry and nothing resizes it.
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
    raise();
    show();
    // Key events go to the focused widget, so Escape needs this.
    setFocus();
}

// Takes ownership of `content`, which must not be null or the widget already shown, because the
// old one is scheduled for deletion.
void CallsSheet::setContent(QWidget* content)
{
    if (content_)
        content_->deleteLater();
    content_ = content;
    content->setParent(this);
    layout_->addWidget(content, 1);
    content->show();
}

void CallsSheet::dismiss()
{
    // A second call, for instance from a slot of `dismissed`, must not emit or delete again.
    if (dismissed_)
        return;
    dismissed_ = true;
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    // Receivers still get a live object here; deletion waits for the event loop.
    emit dismissed();
    deleteLater();
}

void CallsSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    WatercolorCanvas::paint(painter, rect(), false, Theme::traits());
}

void CallsSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit dismissRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CallsSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The host's rect already has the new size when its resize event arrives. The event is passed
    // on, so the host still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace tessary
