#include "Tessary/ui/kit/PendingScreen.h"

#include "TessaryCore/analytics/MiniAppLoadRecorder.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

PendingScreen::PendingScreen(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::secondaryText().current().name()));
    layout->addWidget(label);
}

QString PendingScreen::unavailableText() { return tr("This screen isn't available yet."); }

void PendingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (reported_)
        return;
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
