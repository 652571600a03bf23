/*
 * Derives the theme's traits from the desktop portal's settings and, where the portal gives no
 * colour scheme, from the application's palette. start() applies the palette's answer at once,
 * then asks the portal asynchronously; the reply and later change signals update one stored
 * record, and apply() turns that record into traits, cursor blink and, if needed, a replacement
 * palette. Palette changes come back through the event filter into the same apply(), so each step
 * there must settle when run again with unchanged input.
 */
#include "Tessary/ui/style/ThemeTraitsSource.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/DesktopPortal.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>

namespace tessary {

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
// Asynchronous: a portal that is slow to start only delays the answer, it never holds the window.
constexpr int kPortalTimeoutMs = 5000;

using Namespaces = QMap<QString, QVariantMap>;

// Lightness runs from 0 to 255: a window of #101B20 has (32 + 16) / 2 = 24 and is dark, while
// white has 255.
bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// Portal values arrive as variants, sometimes nested (the older Read method wraps twice).
QVariant unwrap(QVariant v)
{
    // The bound keeps a deeply nested value from being followed further than three layers.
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

// Accepts whatever QVariant can convert to an unsigned number; otherwise the setting counts as not
// reported.
std::optional<uint> asUInt(const QVariant& v)
{
    bool ok = false;
    const uint value = v.toUInt(&ok);
    return ok ? std::optional<uint>(value) : std::nullopt;
}

std::optional<int> asInt(const QVariant& v)
{
    // The type is checked first because toInt would also convert booleans, floating-point numbers
    // and numeric strings.
    if (v.typeId() != QMetaType::Int && v.typeId() != QMetaType::UInt && v.typeId() != QMetaType::LongLong)
        return std::nullopt;
    bool ok = false;
    const int value = v.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

CursorBlink CursorBlink::from(const PortalAppearance& portal)
{
    CursorBlink blink;
    // A period of 0 stands for no blinking, and the reported time is then ignored. Otherwise a
    // time of 1200 is taken as it is, while 50 falls below the floor of 100 and leaves the default
    // period.
    if (portal.cursorBlink == false)
        blink.periodMs = 0;
    else if (portal.cursorBlinkTime && *portal.cursorBlinkTime >= 100)
        blink.periodMs = *portal.cursorBlinkTime;
    // GNOME's own range is 1 s and up; anything else is no timeout we can honour.
    if (portal.cursorBlinkTimeout && *portal.cursorBlinkTimeout >= 1)
        blink.timeoutSeconds = *portal.cursorBlinkTimeout;
    return blink;
}

ThemeTraitsSource::ThemeTraitsSource(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus))
{
    qDBusRegisterMetaType<Namespaces>();
}

ThemeTraitsSource::~ThemeTraitsSource()
{
    // The application is left with the palette it had, which this source must not hear as a change.
    if (qApp)
        qApp->removeEventFilter(this);
    // Only a palette put in place by followScheme is undone; if the start palette is already back,
    // nothing is set.
    if (paletteReplaced_ && qGuiApp)
        QGuiApplication::setPalette(startPalette_);
}

// Works from the traits passed in, not from the global ones. The window colour must stay on the
// side of isDark that matches traits.dark, since followScheme uses that test to see that the
// palette already fits.
QPalette ThemeTraitsSource::paletteFor(const ThemeTraits& traits)
{
    const auto colour = [&traits](const DynamicColour& c) { return c.resolved(traits); };
    const QColor window = colour(Palette::background());
    const QColor ink = colour(Palette::primaryText());
    const QColor base = colour(Palette::surface());
    const QColor light = window.lighter(150);
    const QColor dark = window.darker(150);
    const QColor mid = window.darker(130);
    QPalette palette(ink, window, light, dark, mid, ink, base);
    palette.setColor(QPalette::Midlight, mid.lighter(110));
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::Shadow, dark.darker(135));
    palette.setColor(QPalette::AlternateBase, colour(Palette::softFill()));
    palette.setColor(QPalette::ToolTipBase, colour(Palette::elevatedSurface()));
    palette.setColor(QPalette::ToolTipText, ink);
    // Palette::placeholder() is the fill of a loading shape; a field's hint is faint text.
    palette.setColor(QPalette::PlaceholderText, colour(Palette::tertiaryText()));
    palette.setColor(QPalette::Highlight, colour(Palette::accent()));
    palette.setColor(QPalette::HighlightedText, colour(Palette::onAccent()));
    palette.setColor(QPalette::Link, colour(Palette::accent()));
    palette.setColor(QPalette::BrightText, colour(Palette::onAccent()));
    const QColor faint = colour(Palette::tertiaryText());
    // setColor without a group writes the active, inactive and disabled groups together, so these
    // disabled overrides have to come after the general roles.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faint);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    return palette;
}

ThemeTraits ThemeTraitsSource::traitsFrom(const PortalAppearance& portal, const QPalette& palette)
{
    ThemeTraits traits;
    // Scheme 0 means no preference and is treated like a missing answer: the palette decides. Of
    // the others, 1 is dark and the rest, such as 2, are light.
    if (portal.colorScheme && *portal.colorScheme != 0)
        traits.dark = *portal.colorScheme == 1;
    else
        traits.dark = isDark(palette);
    traits.highContrast = portal.contrast.value_or(0) == 1;
    // Motion is reduced only when animations are reported as off; a desktop that says nothing
    // keeps them.
    traits.reduceMotion = portal.enableAnimations.has_value() && !*portal.enableAnimations;
    return traits;
}

// Returns whether the key is one this class uses, so that the caller can skip needless work. A
// boolean key with a value of another type is refused and the old value stays, whereas a number
// that cannot be read clears its field to "not reported".
bool ThemeTraitsSource::take(PortalAppearance& into, const QString& ns, const QString& key, const QVariant& raw)
{
    const QVariant v = unwrap(raw);
    if (ns == kAppearance && key == u"color-scheme")
        into.colorScheme = asUInt(v);
    else if (ns == kAppearance && key == u"contrast")
        into.contrast = asUInt(v);
    else if (ns == kGnomeInterface && key == u"enable-animations" && v.typeId() == QMetaType::Bool)
        into.enableAnimations = v.toBool();
    else if (ns == kGnomeInterface && key == u"cursor-blink" && v.typeId() == QMetaType::Bool)
        into.cursorBlink = v.toBool();
    else if (ns == kGnomeInterface && key == u"cursor-blink-time")
        into.cursorBlinkTime = asInt(v);
    else if (ns == kGnomeInterface && key == u"cursor-blink-timeout")
        into.cursorBlinkTimeout = asInt(v);
    else
        return false;
    return true;
}

PortalAppearance ThemeTraitsSource::appearanceFrom(const QVariant& answer)
{
    Namespaces namespaces;
    // The nested map may still be in its raw D-Bus form or already converted. A value of some
    // other type casts to an empty map, which leaves the appearance at its defaults.
    if (answer.userType() == qMetaTypeId<QDBusArgument>())
        qvariant_cast<QDBusArgument>(answer) >> namespaces;
    else
        namespaces = qvariant_cast<Namespaces>(answer);
    PortalAppearance appearance;
    for (auto ns = namespaces.cbegin(); ns != namespaces.cend(); ++ns)
        for (auto setting = ns->cbegin(); setting != ns->cend(); ++setting)
            take(appearance, ns.key(), setting.key(), setting.value());
    return appearance;
}

void ThemeTraitsSource::start()
{
    if (qApp)
        qApp->installEventFilter(this);
    // Taken before apply() can replace the palette, as this copy is what followScheme and the
    // destructor go back to.
    if (qGuiApp)
        startPalette_ = QGuiApplication::palette();
    // Gives the interface usable traits from the palette while the portal's answer is pending.
    apply();
    // Without a bus the palette's answer is final. The signal is emitted inside start() here, so
    // listeners must be connected before it is called.
    if (!bus_.isConnected()) {
        settled_ = true;
        emit settledChanged();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopPortal::service, DesktopPortal::path, kInterface,
                                                       QStringLiteral("ReadAll"));
    call << QStringList{kAppearance, kGnomeInterface};
    // Parented to this object, so destroying the source also drops a pending answer.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kPortalTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &ThemeTraitsSource::answered);
}

void ThemeTraitsSource::answered(QDBusPendingCallWatcher* watcher)
{
    // Deleted later because this slot runs inside the watcher's own signal.
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        // Later changes come from the process that answered, named by its unique name: nothing to
        // look up, and no other sender is heard.
        bus_.connect(reply.service(), DesktopPortal::path, kInterface, QStringLiteral("SettingChanged"), this,
                     SLOT(settingChanged(QString, QString, QDBusVariant)));
        // Replaces the whole record. After an error or a timeout this is skipped and the palette
        // goes on deciding.
        portal_ = appearanceFrom(reply.arguments().constFirst());
    }
    // Set before apply(), so that a listener to its signals already sees the source as settled;
    // settledChanged follows once the traits are final.
    settled_ = true;
    apply();
    emit settledChanged();
}

void ThemeTraitsSource::settingChanged(const QString& ns, const QString& key, const QDBusVariant& value)
{
    // The signal also carries settings of no interest here, and those cause no recomputation.
    if (take(portal_, ns, key, value.variant()))
        apply();
}

bool ThemeTraitsSource::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        apply();
    // The event is only observed; the base class returns false, so the application still handles
    // it.
    return QObject::eventFilter(watched, event);
}

void ThemeTraitsSource::apply()
{
    const CursorBlink blink = CursorBlink::from(portal_);
    // Compared apart from the traits, because a change of cursor blink alone leaves them equal and
    // would be lost in the early return below.
    if (!(blink == blink_)) {
        blink_ = blink;
        emit cursorBlinkChanged(blink);
    }
    const ThemeTraits traits = traitsFrom(portal_, QApplication::palette());
    // Equal traits still need the palette check: the platform may have installed a palette of its
    // own while the portal's scheme stayed the same.
    if (traits == Theme::traits()) {
        followScheme(traits);
        return;
    }
    // Stored before the palette is touched, so the apply() triggered by that change finds equal
    // traits and does not announce them twice.
    Theme::setTraits(traits);
    // Before the signal: what repaints on it reads the new palette too.
    followScheme(traits);
    emit traitsChanged(traits);
}

// The platform's palette is made once, for the scheme of the moment; where the portal names another
// scheme, Qt's own widgets and every text drawn in the palette's ink would keep the old one.
void ThemeTraitsSource::followScheme(const ThemeTraits& traits)
{
    // With no scheme named, the traits come from the palette itself, so there is nothing to bring
    // into line.
    if (!qGuiApp || !portal_.colorScheme || *portal_.colorScheme == 0)
        return;
    if (isDark(QGuiApplication::palette()) == traits.dark)
        return;
    // Going back to the start palette is preferred to building one. Starting light, a switch to
    // dark installs the built palette and sets the flag; a switch to light again restores the
    // start palette and clears it.
    const bool back = isDark(startPalette_) == traits.dark;
    paletteReplaced_ = !back;
    // The change of palette comes back here through the event filter, with the same traits.
    QGuiApplication::setPalette(back ? startPalette_ : paletteFor(traits));
}

} // namespace tessary
