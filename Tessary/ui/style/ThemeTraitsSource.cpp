#include "Tessary/ui/style/ThemeTraitsSource.h"
#include "Tessary/ui/style/Palette.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEvent>

namespace tessary {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
constexpr int kPortalTimeoutMs = 300;

// Portal values arrive as variants, sometimes nested (the older Read method wraps twice).
QVariant unwrap(QVariant v)
{
    for (int i = 0; i < 3; ++i) {
        if (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
            v = qvariant_cast<QDBusVariant>(v).variant();
        else if (v.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            qvariant_cast<QDBusArgument>(v) >> inner;
            v = inner.variant();
        } else
            break;
    }
    return v;
}

std::optional<uint> asUInt(const QVariant& v)
{
    bool ok = false;
    const uint value = v.toUInt(&ok);
    return ok ? std::optional<uint>(value) : std::nullopt;
}

} // namespace

ThemeTraitsSource::ThemeTraitsSource(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

ThemeTraits ThemeTraitsSource::traitsFrom(const PortalAppearance& portal, const QPalette& palette)
{
    ThemeTraits traits;
    if (portal.colorScheme && *portal.colorScheme != 0)
        traits.dark = *portal.colorScheme == 1;
    else
        traits.dark = palette.color(QPalette::Window).lightness() < 128;
    traits.highContrast = portal.contrast.value_or(0) == 1;
    traits.reduceMotion = portal.enableAnimations.has_value() && !*portal.enableAnimations;
    return traits;
}

std::optional<QVariant> ThemeTraitsSource::readOne(const QString& ns, const QString& key)
{
    for (const QString& method : {QStringLiteral("ReadOne"), QStringLiteral("Read")}) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        call << ns << key;
        const QDBusMessage reply = bus_.call(call, QDBus::Block, kPortalTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            return unwrap(reply.arguments().constFirst());
        if (reply.errorName() != QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))
            return std::nullopt;
    }
    return std::nullopt;
}

void ThemeTraitsSource::start()
{
    if (bus_.isConnected()) {
        if (auto v = readOne(kAppearance, QStringLiteral("color-scheme")))
            portal_.colorScheme = asUInt(*v);
        if (portal_.colorScheme || bus_.interface()->isServiceRegistered(kService)) {
            if (auto v = readOne(kAppearance, QStringLiteral("contrast")))
                portal_.contrast = asUInt(*v);
            if (auto v = readOne(kGnomeInterface, QStringLiteral("enable-animations")); v && v->typeId() == QMetaType::Bool)
                portal_.enableAnimations = v->toBool();
        }
        bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                     SLOT(settingChanged(QString, QString, QDBusVariant)));
    }
    if (qApp)
        qApp->installEventFilter(this);
    apply();
}

void ThemeTraitsSource::settingChanged(const QString& ns, const QString& key, const QDBusVariant& value)
{
    const QVariant v = unwrap(value.variant());
    if (ns == kAppearance && key == QStringLiteral("color-scheme"))
        portal_.colorScheme = asUInt(v);
    else if (ns == kAppearance && key == QStringLiteral("contrast"))
        portal_.contrast = asUInt(v);
    else if (ns == kGnomeInterface && key == QStringLiteral("enable-animations") && v.typeId() == QMetaType::Bool)
        portal_.enableAnimations = v.toBool();
    else
        return;
    apply();
}

bool ThemeTraitsSource::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        apply();
    return QObject::eventFilter(watched, event);
}

void ThemeTraitsSource::apply()
{
    const ThemeTraits traits = traitsFrom(portal_, QApplication::palette());
    if (traits == Theme::traits())
        return;
    Theme::setTraits(traits);
    emit traitsChanged(traits);
}

} // namespace tessary
