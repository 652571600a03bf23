/*
 * Shows one centred message on the watercolour background and, when shown inside a mini-app
 * session, records a local load with that session once.
 */
#include "Tessary/shell/PendingScreen.h"

#include "Tessary/launcher/NativeMiniAppSession.h"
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
    // Plain text keeps markup characters in the message as they are instead of letting QLabel
    // detect rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::secondaryText().current().name()));
    layout->addWidget(label);
}

QString PendingScreen::unavailableText() { return tr("This screen isn't available yet."); }

void PendingScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (reported_)
        return;
    // The flag is set only once a session is found, so a show without one leaves the report to a
    // later show.
    if (NativeMiniAppSession* session = NativeMiniAppSession::of(this)) {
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
