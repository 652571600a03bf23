#pragma once

#include "Tessary/ui/style/Theme.h"
#include "TessaryCore/health/HealthReader.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QRectF;
class QVBoxLayout;
class QWidget;

namespace tessary {

class AppleHealthSync;
class NativeHealthClient;
struct QuibbHandoff;

// What the Health screens are built with.
struct HealthServices {
    NativeHealthClient* client = nullptr;
    AppleHealthSync* engine = nullptr;
    std::function<std::optional<QString>()> token;
    std::function<void(const QuibbHandoff&)> onAsk;
    std::function<QString()> assistantName;
};

namespace HealthParts {
DynamicColour tint(HealthRecordTint tint);
// The summary card's colour: heart red, step and energy orange, distance blue, respiratory indigo, else pink.
QColor cardTint(QStringView identifier);
QColor pink();
// A health type's symbol: the few the kit has not got are drawn here, the rest by the kit.
void paintSymbol(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour, double points);
// A plain-text label in a kit style.
QLabel* text(const QString& text, int style, const DynamicColour& colour, QWidget* parent, bool bold = false);
// Tells the mini app hosting `screen` how its load went; nothing while it has not settled.
void reportOutcome(const QWidget* screen, std::optional<int> outcome);
} // namespace HealthParts

} // namespace tessary
