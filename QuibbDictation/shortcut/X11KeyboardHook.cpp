#include "QuibbDictation/shortcut/X11KeyboardHook.h"

#include <QGuiApplication>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace tessary {

namespace {

using Key = ShortcutKeyEvent::Key;

Key classify(Display* display, unsigned keycode)
{
    switch (XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0)) {
    case XK_space:
        return Key::space;
    case XK_Escape:
        return Key::escape;
    case XK_Menu:
        return Key::globe;
    case XK_Alt_R:
    case XK_ISO_Level3_Shift:
        return Key::rightAlt;
    case XK_Alt_L:
    case XK_Meta_L:
        return Key::leftAlt;
    case XK_Control_L:
    case XK_Control_R:
        return Key::control;
    case XK_Shift_L:
    case XK_Shift_R:
        return Key::shift;
    case XK_Super_L:
    case XK_Super_R:
        return Key::super;
    default:
        return Key::other;
    }
}

// A grab another program already holds fails with BadAccess, which must not end the helper.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

bool isModifier(Key key)
{
    return key != Key::other && key != Key::space && key != Key::escape;
}

} // namespace

X11KeyboardHook::X11KeyboardHook() = default;

X11KeyboardHook::~X11KeyboardHook()
{
    stop();
}

bool X11KeyboardHook::available()
{
    return QGuiApplication::platformName() == u"xcb" && qEnvironmentVariableIsSet("DISPLAY");
}

bool X11KeyboardHook::start(std::function<void(const ShortcutKeyEvent&)> handler)
{
    stop();
    if (!available())
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2; // raw events of the master devices (2.1 and later), one per key
    if (!XQueryExtension(display, "XInputExtension", &m_opcode, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);
    m_display = display;
    m_handler = std::move(handler);
    m_modifiers = {};
    m_leftAlt = false;
    m_space = XKeysymToKeycode(display, XK_space);
    m_escape = XKeysymToKeycode(display, XK_Escape);
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { read(); });
    return true;
}

void X11KeyboardHook::stop()
{
    if (!m_display)
        return;
    take(false, false);
    m_notifier.reset();
    XCloseDisplay(m_display);
    m_display = nullptr;
    m_handler = {};
}

void X11KeyboardHook::grab(unsigned keycode, bool on, bool& current)
{
    if (!m_display || keycode == 0 || on == current)
        return;
    const Window root = DefaultRootWindow(m_display);
    // Whatever modifiers (the trigger's, Caps or Num Lock) are down with it.
    const auto previous = XSetErrorHandler(ignoreError);
    if (on)
        XGrabKey(m_display, static_cast<int>(keycode), AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
    else
        XUngrabKey(m_display, static_cast<int>(keycode), AnyModifier, root);
    XSync(m_display, False);
    XSetErrorHandler(previous);
    current = on;
}

void X11KeyboardHook::take(bool space, bool escape)
{
    grab(m_space, space, m_spaceTaken);
    grab(m_escape, escape, m_escapeTaken);
    // The round trip may have queued events the socket will not announce again.
    if (m_display && m_notifier && XEventsQueued(m_display, QueuedAlready) > 0)
        QTimer::singleShot(0, m_notifier.get(), [this] { read(); });
}

void X11KeyboardHook::read()
{
    while (m_display && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.xcookie.type != GenericEvent || event.xcookie.extension != m_opcode
            || !XGetEventData(m_display, &event.xcookie))
            continue;
        const int type = event.xcookie.evtype;
        if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            const bool down = type == XI_RawKeyPress;
            ShortcutKeyEvent key;
            key.key = classify(m_display, static_cast<unsigned>(raw->detail));
            key.repeat = (raw->flags & XIKeyRepeat) != 0;
            auto& m = m_modifiers;
            switch (key.key) {
            case Key::globe: m.globe = down; break;
            case Key::rightAlt: m.rightAlt = down; break;
            case Key::leftAlt: m_leftAlt = down; break;
            case Key::control: m.control = down; break;
            case Key::shift: m.shift = down; break;
            case Key::super: m.super = down; break;
            default: break;
            }
            m.alt = m_leftAlt || m.rightAlt;
            key.kind = isModifier(key.key) ? ShortcutKeyEvent::Kind::modifiersChanged
                                           : (down ? ShortcutKeyEvent::Kind::keyDown : ShortcutKeyEvent::Kind::keyUp);
            key.modifiers = m;
            XFreeEventData(m_display, &event.xcookie);
            if (key.kind == ShortcutKeyEvent::Kind::modifiersChanged && key.repeat)
                continue; // a held modifier repeating changes nothing
            if (m_handler)
                m_handler(key);
            continue;
        }
        XFreeEventData(m_display, &event.xcookie);
    }
}

} // namespace tessary
