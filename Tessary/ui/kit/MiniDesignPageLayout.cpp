#include "Tessary/ui/kit/MiniDesignPageLayout.h"

#include "Tessary/ui/style/Metrics.h"

#include <QEvent>
#include <QLayout>
#include <QVBoxLayout>

namespace tessary {

int maximumWidth(MiniDesignPageLayout layout)
{
    return layout == MiniDesignPageLayout::collection ? Metrics::tileGridWidth : Metrics::pageColumnWidth;
}

QRect readableContentRect(const QRect& available, MiniDesignPageLayout layout, std::optional<int> naturalWidth,
                          int inset)
{
    int width = std::min(available.width(), maximumWidth(layout) + 2 * std::max(0, inset));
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

void MiniDesignReadableWidth::setInset(int inset)
{
    inset_ = inset;
    place();
    updateGeometry();
}

int MiniDesignReadableWidth::inset() const
{
    if (inset_)
        return *inset_;
    // The larger side keeps the column centred where the two differ.
    QMargins margins = content_->contentsMargins();
    if (const QLayout* layout = content_->layout())
        margins += layout->contentsMargins();
    return std::max(margins.left(), margins.right());
}

int MiniDesignReadableWidth::widest() const
{
    return tessary::maximumWidth(layout_) + 2 * inset();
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
    return QSize(std::min(hint.width(), widest()), hint.height());
}

QSize MiniDesignReadableWidth::minimumSizeHint() const
{
    QSize hint = content_->minimumSizeHint();
    if (content_->minimumWidth() > 0)
        hint.setWidth(content_->minimumWidth());
    if (content_->minimumHeight() > 0)
        hint.setHeight(content_->minimumHeight());
    hint = hint.boundedTo(content_->maximumSize());
    return QSize(std::min(hint.width(), widest()), hint.height());
}

bool MiniDesignReadableWidth::hasHeightForWidth() const
{
    return content_->hasHeightForWidth();
}

int MiniDesignReadableWidth::heightForWidth(int width) const
{
    return content_->heightForWidth(
        readableContentRect(QRect(0, 0, width, 0), layout_, naturalWidth(), inset()).width());
}

void MiniDesignReadableWidth::place()
{
    content_->setGeometry(readableContentRect(rect(), layout_, naturalWidth(), inset()));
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

QVBoxLayout* pageColumn(QWidget* page, MiniDesignPageLayout layout, int inset)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(page);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    MiniDesignReadableWidth* readable = readableWidth(content, layout);
    readable->setInset(inset);
    outer->addWidget(readable, 1);
    return column;
}

} // namespace tessary
