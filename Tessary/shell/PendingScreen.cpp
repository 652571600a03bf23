#include "Tessary/shell/PendingScreen.h"

#include "Tessary/shell/Theme.h"
#include "Tessary/shell/WatercolorCanvas.h"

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
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::secondaryText().current().name()));
    layout->addWidget(label);
}

void PendingScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    WatercolorCanvas::paint(painter, rect(), false, Theme::traits());
}

} // namespace tessary
