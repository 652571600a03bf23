/*
 * Shows one centred line of text over a painted canvas, and reports a local outcome to the
 * MiniAppLoadRecorder it finds for itself, at most once.
 */
#include "Tessary/ui/kit/PendingScreen.h"

#include "TessaryCore/analytics/MiniAppLoadRecorder.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

PendingScreen::PendingScreen(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new MiniDesignLabel(text, QFont(), Palette::secondaryText(), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

QString PendingScreen::unavailableText()
{
    return tr("This screen isn't available yet.");
}

void PendingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (reported_)
        return;
    // The flag is set only when a recorder is found, so a showing without one leaves the report to
    // a later showing.
    if (MiniAppLoadRecorder* session = MiniAppLoadRecorder::of(this)) {
        reported_ = true;
        session->record(MiniAppLoadVisit::Outcome::local);
    }
}

void PendingScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    WatercolorCanvas::paint(painter, rect(), false, Theme::traits());
}

} // namespace tessary
