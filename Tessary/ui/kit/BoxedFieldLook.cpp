#include "Tessary/ui/kit/BoxedFieldLook.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitPainting.h"

#include <QLineEdit>
#include <QVariant>

namespace tessary {

namespace {
// Properties rather than a style sheet: a sheet brings its own style and CSS parser into every window
// that shows the field, and is parsed again at each change of look.
constexpr const char* fillKey = "boxedFieldFill";
constexpr const char* outlineKey = "boxedFieldOutline";
constexpr const char* radiusKey = "boxedFieldRadius";
constexpr const char* paddingKey = "boxedFieldPadding";
constexpr const char* textKey = "boxedFieldText";
} // namespace

void BoxedFieldLook::applyTo(QLineEdit& field) const
{
    setPaletteColour(&field, QPalette::Base, fill);
    setPaletteColour(&field, QPalette::Text, text);
    // The hint in an empty field: the text's colour at half its opacity.
    setPaletteColour(&field, QPalette::PlaceholderText, KitPainting::faded(text, 0.5));
    field.setProperty(fillKey, QVariant::fromValue(fill));
    field.setProperty(outlineKey, QVariant::fromValue(outline));
    field.setProperty(radiusKey, radius);
    field.setProperty(paddingKey, horizontalPadding);
    field.setProperty(textKey, QVariant::fromValue(text));
    field.updateGeometry();
    field.update();
}

std::optional<BoxedFieldLook> BoxedFieldLook::of(const QWidget* field)
{
    const QVariant outline = field ? field->property(outlineKey) : QVariant();
    if (!outline.isValid())
        return std::nullopt;
    return BoxedFieldLook{.fill = field->property(fillKey).value<DynamicColour>(),
                          .outline = outline.value<DynamicColour>(),
                          .radius = field->property(radiusKey).toDouble(),
                          .horizontalPadding = field->property(paddingKey).toInt(),
                          .text = field->property(textKey).value<DynamicColour>()};
}

} // namespace tessary
