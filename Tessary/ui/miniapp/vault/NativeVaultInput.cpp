#include "Tessary/ui/miniapp/vault/NativeVaultInput.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

NativeVaultInput::NativeVaultInput(const QString& label, QWidget* content, QWidget* parent)
    : QWidget(parent),
      label_(new MiniDesignLabel(label, MiniDesignText::font(TextStyle::caption), Palette::secondaryText(), this)),
      content_(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(2);
    layout->addWidget(label_);
    content_->setParent(this);
    layout->addWidget(content_);
}

QString NativeVaultInput::label() const
{
    return label_->text();
}

void NativeVaultInput::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fill(painter, QRectF(rect()), 12, Palette::surface().current());
    KitPainting::strokeInside(painter, QRectF(rect()), 12, Palette::separator().current());
}

} // namespace tessary
