/*
 * Shows one label and one content widget in either of two arrangements and switches between them
 * in place. Construction, a new text size, a new parent and being shown all end in one method,
 * which works out the wanted look and rebuilds only when the arrangement differs. The label and
 * the content survive a rebuild, while the layouts are thrown away and made anew.
 */
#include "Tessary/ui/kit/MiniDesignField.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitPanel.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignEditing.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>

namespace tessary {

MiniDesignFieldLook MiniDesignFieldLook::of(bool editing, DynamicTypeSize size)
{
    // Outside an editor the defaults stand: not stacked whatever the size, natural label width, no
    // minimum height.
    MiniDesignFieldLook look;
    look.form = editing;
    if (editing) {
        look.stacked = MiniDesignText::isAccessibilitySize(size);
        look.labelWidth = look.stacked ? -1 : 100;
        look.minimumHeight = 34;
    }
    return look;
}

MiniDesignField::MiniDesignField(const QString& label, Qt::Alignment verticalAlignment, QWidget* content,
                                 QWidget* parent)
    : QWidget(parent),
      label_(new MiniDesignLabel(label, MiniDesignText::font(TextStyle::subheadline), Palette::label())),
      content_(content), box_(new KitPanel(Palette::surface(), 14, true, this)),
      verticalAlignment_(verticalAlignment & Qt::AlignVertical_Mask)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The box is the field's one border: a line edit inside it draws none of its own.
    if (auto* edit = qobject_cast<QLineEdit*>(content_)) {
        makeSeeThrough(edit);
        edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    }
    applyLook();
}

void MiniDesignField::setTextSize(DynamicTypeSize size)
{
    size_ = size;
    applyLook();
}

bool MiniDesignField::event(QEvent* event)
{
    // The editing flag comes from the surroundings: re-read it when they may have changed.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        applyLook();
    return QWidget::event(event);
}

void MiniDesignField::applyLook()
{
    const MiniDesignFieldLook next = MiniDesignFieldLook::of(miniDesignEditing(this), size_);
    // Label width and minimum height follow from form and stacked, so these two decide. built_
    // lets the first pass through, as a boxed field's look already equals the default look_.
    if (built_ && next.form == look_.form && next.stacked == look_.stacked)
        return;
    look_ = next;
    built_ = true;

    // A widget holds one layout at a time, so the old one must go before a new one can be
    // installed. Deleting a layout leaves its widgets alive.
    delete layout();
    content_->setParent(nullptr);
    label_->setParent(nullptr);
    if (auto* old = box_->layout())
        delete old;

    if (look_.form) {
        label_->setFont(MiniDesignText::font(TextStyle::subheadline, QFont::Normal, size_));
        label_->setColour(Palette::secondaryLabel());
        box_->hide();
        QBoxLayout* row = look_.stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                        : static_cast<QBoxLayout*>(new QHBoxLayout(this));
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        if (look_.labelWidth > 0)
            label_->setFixedWidth(look_.labelWidth);
        else {
            // Undoes an earlier setFixedWidth, which had set both the minimum and the maximum.
            label_->setMinimumWidth(0);
            label_->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        const Qt::Alignment align = look_.stacked ? Qt::AlignLeft : (Qt::AlignLeft | verticalAlignment_);
        row->addWidget(label_, 0, align);
        // Without a horizontal flag the content still fills the width given to it.
        row->addWidget(content_, 1, look_.stacked ? Qt::Alignment() : verticalAlignment_);
        setMinimumHeight(look_.minimumHeight);
    } else {
        label_->setFont(MiniDesignText::font(TextStyle::subheadline, QFont::Medium, size_));
        label_->setColour(Palette::label());
        label_->setMinimumWidth(0);
        label_->setMaximumWidth(QWIDGETSIZE_MAX);
        auto* column = flatColumn(this, 8);
        column->addWidget(label_);
        auto* inner = new QVBoxLayout(box_);
        inner->setContentsMargins(16, 16, 16, 16);
        inner->addWidget(content_);
        column->addWidget(box_);
        box_->show();
        setMinimumHeight(0);
    }
    // setParent(nullptr) hides a widget, so both are shown again once they have their new place.
    content_->show();
    label_->show();
}

} // namespace tessary
