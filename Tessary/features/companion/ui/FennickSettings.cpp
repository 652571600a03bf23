/*
 * Shows a checkbox and a notice line that mirror the controller: a click goes to setEnabled, and
 * the controller's changed signal brings both widgets back in step through sync.
 */
#include "Tessary/features/companion/ui/FennickSettings.h"

#include "Tessary/features/companion/FennickController.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tessary {

FennickSettings::FennickSettings(FennickController* companion, QWidget* parent) : QWidget(parent), companion_(companion)
{
    auto* layout = new QVBoxLayout(this);
    toggle_ = new QCheckBox(QStringLiteral("Show Quibb on the desktop"), this);
    // The identifier is for tests and tools; screen readers read the label.
    toggle_->setObjectName(QStringLiteral("desktop-quibb-toggle"));
    layout->addWidget(toggle_);

    QFont footnote = font();
    footnote.setPointSizeF(footnote.pointSizeF() * 0.85);
    auto* about = new MiniDesignLabel(
        QStringLiteral("A little company while you work. Click Quibb to open chat, or drop a file or "
                       "link onto him to add it to your message."),
        footnote, Palette::secondaryText(), this);
    notice_ = new MiniDesignLabel(QString(), footnote, Palette::secondaryText(), this);
    layout->addWidget(about);
    layout->addWidget(notice_);
    // The comparison stops a loop, since sync's setChecked fires toggled too. If a notice is
    // showing when the box is ticked, setEnabled first clears it and emits changed with enabled()
    // still false; sync unticks the box, that toggled(false) is ignored, and the second changed
    // ticks it again.
    connect(toggle_, &QCheckBox::toggled, this, [this](bool on) {
        if (on != companion_->enabled())
            companion_->setEnabled(on);
    });
    connect(companion_, &FennickController::changed, this, &FennickSettings::sync);
    sync();
}

void FennickSettings::sync()
{
    toggle_->setChecked(companion_->enabled());
    notice_->setVisible(companion_->notice().has_value());
    notice_->setText(companion_->notice().value_or(QString()));
}

} // namespace tessary
