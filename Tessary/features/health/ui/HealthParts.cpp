#include "Tessary/features/health/ui/HealthParts.h"

#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/analytics/MiniAppLoadRecorder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessary::HealthParts {

QColor pink()
{
    return QColor(0xFF, 0x2D, 0x55);
}

QColor tint(HealthRecordTint tint)
{
    switch (tint) {
    case HealthRecordTint::indigo: return QColor(0x58, 0x56, 0xD6);
    case HealthRecordTint::pink: return pink();
    case HealthRecordTint::orange: return QColor(0xFF, 0x95, 0x00);
    case HealthRecordTint::accent: break;
    }
    return Palette::accent().current();
}

QColor cardTint(QStringView identifier)
{
    if (identifier.contains(u"heart", Qt::CaseInsensitive))
        return QColor(0xFF, 0x3B, 0x30);
    if (identifier.contains(u"step", Qt::CaseInsensitive) || identifier.contains(u"energy", Qt::CaseInsensitive))
        return QColor(0xFF, 0x95, 0x00);
    if (identifier.contains(u"distance", Qt::CaseInsensitive))
        return QColor(0x00, 0x7A, 0xFF);
    if (identifier.contains(u"respiratory", Qt::CaseInsensitive))
        return QColor(0x58, 0x56, 0xD6);
    return pink();
}

QLabel* text(const QString& content, int style, const QColor& colour, QWidget* parent, bool bold)
{
    auto* label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(MiniDesignText::font(TextStyle(style), bold ? QFont::DemiBold : QFont::Normal));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

void reportOutcome(const QWidget* screen, std::optional<int> outcome)
{
    if (!outcome)
        return;
    if (MiniAppLoadRecorder* recorder = MiniAppLoadRecorder::of(screen))
        recorder->record(MiniAppLoadVisit::Outcome(*outcome));
}

QVBoxLayout* column(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace tessary::HealthParts
