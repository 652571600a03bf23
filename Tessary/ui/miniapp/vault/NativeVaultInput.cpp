/*
 * Builds one labelled input row around a control supplied by the caller. The constructor styles
 * the control and its descendants and starts watching their events, then hands the control to a
 * field inside the row. A focus change only asks for a repaint, and painting works out afresh
 * which divider colour applies. Caption widths are settled separately, by a pass over a finished
 * group of rows.
 */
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

#include <algorithm>

namespace tessary {

NativeVaultInput::NativeVaultInput(const QString& label, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content)
{
    setMiniDesignEditing(this, true);
    // findChildren returns descendants only, so the content itself is put in front. The list is
    // taken once: a control added to the content later gets neither the styling nor the focus
    // watch.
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

void NativeVaultInput::alignCaptions(const QList<NativeVaultInput*>& rows)
{
    // Past this a caption wraps rather than squeezing the control.
    constexpr int widest = 180;
    int width = 0;
    for (const NativeVaultInput* row : rows) {
        const MiniDesignFieldLook look = row->field_->look();
        // Above its control at the accessibility sizes, a caption takes the row's width.
        if (!look.form || look.stacked)
            continue;
        const MiniDesignLabel* caption = row->field_->labelView();
        // The 2 is slack beyond the measured text. Captions measuring 70 and 110, with a
        // labelWidth of 90, give a column of 112; one measuring 230 gives 232, which is cut to 180
        // below.
        width = std::max({width, look.labelWidth, caption->fontMetrics().horizontalAdvance(caption->text()) + 2});
    }
    // Still 0 when no row has its caption beside its control, so there is no column to set.
    if (width == 0)
        return;
    for (NativeVaultInput* row : rows)
        if (row->field_->look().form && !row->field_->look().stacked)
            row->field_->labelView()->setFixedWidth(std::min(width, widest));
}

bool NativeVaultInput::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and goes on to the control.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::eventFilter(watched, event);
}

void NativeVaultInput::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QWidget* focus = QApplication::focusWidget();
    const bool focused = focus && isAncestorOf(focus);
    // Fills the one pixel that the column's bottom margin keeps free of the row.
    painter.fillRect(QRect(0, height() - 1, width(), 1),
                     focused ? vaultAccentColor().current() : Palette::separator().current());
}

} // namespace tessary
