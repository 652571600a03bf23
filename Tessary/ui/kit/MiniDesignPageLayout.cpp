#include "Tessary/ui/kit/MiniDesignPageLayout.h"

#include <QEvent>
#include <QLayout>
#include <QVBoxLayout>

#include <array>

namespace tessary {

int maximumWidth(MiniDesignPageLayout layout)
{
    static constexpr std::array<int, 4> widths{760, 820, 640, 1120};
    return widths[std::size_t(layout)];
}

QRect readableContentRect(const QRect& available, MiniDesignPageLayout layout, std::optional<int> naturalWidth)
{
    int width = std::min(available.width(), maximumWidth(layout));
    if (naturalWidth)
        width = std::min(width, std::max(0, *naturalWidth));
    const int x = available.x() + (available.width() - width) / 2;
    return QRect(x, available.y(), width, available.height());
}

MiniDesignReadableWidth::MiniDesignReadableWidth(QWidget* content, MiniDesignPageLayout layout, QWidget* parent)
    : QWidget(parent), content_(content), layout_(layout)
{
    content_->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, content_->sizePolicy().verticalPolicy());
    followHeightForWidth();
}

// A scroll area reads height-for-width from the size policy of a page that has no layout, not from
// hasHeightForWidth(): without the flag it gave wrapped lines the height of one line each.
void MiniDesignReadableWidth::followHeightForWidth()
{
    const bool wanted = content_->hasHeightForWidth();
    if (sizePolicy().hasHeightForWidth() == wanted)
        return;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wanted);
    setSizePolicy(policy);
}

void MiniDesignReadableWidth::setLayoutKind(MiniDesignPageLayout layout)
{
    layout_ = layout;
    place();
    updateGeometry();
}

std::optional<int> MiniDesignReadableWidth::naturalWidth() const
{
    // Content that does not grow keeps its own width inside the limit.
    if (content_->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag)
        return std::nullopt;
    return content_->sizeHint().width();
}

// The content's own minimum and maximum sizes hold as a layout would hold them: a field given a
// minimum height was otherwise cut to the height of its hint.
QSize MiniDesignReadableWidth::sizeHint() const
{
    const QSize hint = content_->sizeHint().expandedTo(content_->minimumSize()).boundedTo(content_->maximumSize());
    return QSize(std::min(hint.width(), tessary::maximumWidth(layout_)), hint.height());
}

QSize MiniDesignReadableWidth::minimumSizeHint() const
{
    QSize hint = content_->minimumSizeHint();
    if (content_->minimumWidth() > 0)
        hint.setWidth(content_->minimumWidth());
    if (content_->minimumHeight() > 0)
        hint.setHeight(content_->minimumHeight());
    hint = hint.boundedTo(content_->maximumSize());
    return QSize(std::min(hint.width(), tessary::maximumWidth(layout_)), hint.height());
}

bool MiniDesignReadableWidth::hasHeightForWidth() const
{
    return content_->hasHeightForWidth();
}

int MiniDesignReadableWidth::heightForWidth(int width) const
{
    return content_->heightForWidth(readableContentRect(QRect(0, 0, width, 0), layout_, naturalWidth()).width());
}

void MiniDesignReadableWidth::place()
{
    content_->setGeometry(readableContentRect(rect(), layout_, naturalWidth()));
}

void MiniDesignReadableWidth::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

bool MiniDesignReadableWidth::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        followHeightForWidth();
        place();
        updateGeometry();
    }
    return QWidget::event(event);
}

MiniDesignReadableWidth* readableWidth(QWidget* content, MiniDesignPageLayout layout)
{
    return new MiniDesignReadableWidth(content, layout);
}

QVBoxLayout* pageColumn(QWidget* page, MiniDesignPageLayout layout)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(page);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(readableWidth(content, layout), 1);
    return column;
}

} // namespace tessary
