/*
 * Shows a title over a content widget in one of two arrangements, chosen by miniDesignEditing. The
 * same title, content and group panel are kept throughout; only the layouts around them are thrown
 * away and rebuilt. The choice is made in the constructor and checked again whenever the section
 * changes parent or is shown.
 */
#include "Tessary/ui/kit/MiniDesignSection.h"

#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignEditing.h"
#include "Tessary/ui/kit/MiniDesignText.h"

#include <QEvent>
#include <QVBoxLayout>

namespace tessary {

MiniDesignSection::MiniDesignSection(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent), title_(new MiniDesignLabel(title, MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                                  Palette::secondaryLabel())),
      content_(content), group_(new KitPanel(Palette::surface(), 10, false, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    applyLook();
}

bool MiniDesignSection::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        applyLook();
    return QWidget::event(event);
}

void MiniDesignSection::applyLook()
{
    const bool form = miniDesignEditing(this);
    // built_ lets the first call through, since form_ starts out false and would otherwise match a
    // plain look that has not been laid out yet.
    if (built_ && form == form_)
        return;
    form_ = form;
    built_ = true;

    // A widget accepts a new layout only once its old one is gone. Deleting a layout leaves its
    // widgets alive.
    delete layout();
    delete group_->layout();
    title_->setParent(nullptr);
    content_->setParent(nullptr);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (form_) {
        // A grouped form section: header as given (never upper-cased), rows on a rounded group, no footer.
        title_->setFont(MiniDesignText::font(TextStyle::footnote));
        column->setSpacing(6);
        title_->setContentsMargins(16, 0, 16, 0);
        column->addWidget(title_);
        auto* rows = new QVBoxLayout(group_);
        rows->setContentsMargins(16, 6, 16, 6);
        rows->addWidget(content_);
        column->addWidget(group_);
        group_->show();
    } else {
        title_->setFont(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold));
        title_->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        column->addWidget(title_);
        column->addWidget(content_);
        group_->hide();
    }
    // Detaching a widget from its parent hides it, so both must be shown again after each rebuild.
    title_->show();
    content_->show();
}

} // namespace tessary
