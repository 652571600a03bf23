#include "Tessary/ui/kit/BoxedFieldLook.h"

#include <QLineEdit>
#include <QVariant>

namespace tessary {

namespace {
// Properties rather than a style sheet: a sheet brings its own style and CSS parser into every window
// that shows the field, and is parsed again at each change of look.
constexpr const char* outlineKey = "boxedFieldOutline";
constexpr const char* radiusKey = "boxedFieldRadius";
constexpr const char* paddingKey = "boxedFieldPadding";
} // namespace

void BoxedFieldLook::applyTo(QLineEdit& field) const
{
    QPalette palette = field.palette();
    palette.setColor(QPalette::Base, fill);
    palette.setColor(QPalette::Text, text);
    // The hint in an empty field: the text's colour at half its opacity.
    QColor hint = text;
    hint.setAlpha((text.alpha() + 1) / 2);
    palette.setColor(QPalette::PlaceholderText, hint);
    field.setPalette(palette);
    field.setProperty(outlineKey, outline);
    field.setProperty(radiusKey, radius);
    field.setProperty(paddingKey, horizontalPadding);
    field.updateGeometry();
    field.update();
}

std::optional<BoxedFieldLook> BoxedFieldLook::of(const QWidget* field)
{
    const QVariant outline = field ? field->property(outlineKey) : QVariant();
    if (!outline.isValid())
        return std::nullopt;
    return BoxedFieldLook{.fill = field->palette().color(QPalette::Base),
                          .outline = outline.value<QColor>(),
                          .radius = field->property(radiusKey).toDouble(),
                          .horizontalPadding = field->property(paddingKey).toInt(),
                          .text = field->palette().color(QPalette::Text)};
}

} // namespace tessary
