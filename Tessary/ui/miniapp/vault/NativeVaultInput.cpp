#include "Tessary/ui/miniapp/vault/NativeVaultInput.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignEditing.h"
#include "Tessary/ui/kit/MiniDesignField.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/vault/VaultPalette.h"
#include "Tessary/ui/style/Palette.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tessary {

NativeVaultInput::NativeVaultInput(const QString& label, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content)
{
    setMiniDesignEditing(this, true);
    const QList<QWidget*> controls = [&] {
        QList<QWidget*> all = content->findChildren<QWidget*>();
        all.prepend(content);
        return all;
    }();
    for (QWidget* control : controls) {
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setFont(MiniDesignText::font(TextStyle::body));
            setPaletteColour(edit, QPalette::Text, vaultPrimaryTextColor());
            makeSeeThrough(edit);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
            text->setFont(MiniDesignText::font(TextStyle::body));
            setPaletteColour(text, QPalette::Text, vaultPrimaryTextColor());
        }
        // The divider follows the focus into the row.
        control->installEventFilter(this);
    }
    auto* column = new QVBoxLayout(this);
    // Room for the divider under the row.
    column->setContentsMargins(0, 0, 0, 1);
    column->setSpacing(0);
    auto* row = new QWidget(this);
    row->setMinimumHeight(minimumRowHeight);
    auto* rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    field_ = new MiniDesignField(label, Qt::AlignVCenter, content, row);
    rowLayout->addWidget(field_, 0, Qt::AlignVCenter);
    column->addWidget(row);
}

QString NativeVaultInput::label() const
{
    return field_->labelView()->text();
}

bool NativeVaultInput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::eventFilter(watched, event);
}

void NativeVaultInput::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QWidget* focus = QApplication::focusWidget();
    const bool focused = focus && isAncestorOf(focus);
    painter.fillRect(QRect(0, height() - 1, width(), 1),
                     focused ? vaultAccentColor().current() : Palette::separator().current());
}

} // namespace tessary
