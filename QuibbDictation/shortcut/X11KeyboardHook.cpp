#include "QuibbDictation/shortcut/X11KeyboardHook.h"

#include <QGuiApplication>
#include <QTimer>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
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
    case XK_space: return Key::space;
    case XK_Escape: return Key::escape;
    case XK_Menu: return Key::globe;
    case XK_Alt_R:
    case XK_ISO_Level3_Shift: return Key::rightAlt;
    case XK_Alt_L:
    case XK_Meta_L: return Key::leftAlt;
    case XK_Control_L:
    case XK_Control_R: return Key::control;
    case XK_Shift_L:
    case XK_Shift_R: return Key::shift;
    case XK_Super_L:
    case XK_Super_R: return Key::super;
    default: return Key::other;
    }
}

// A grab another program already holds fails with BadAccess, which must not end the helper.
bool grabRefused = false;
int noteError(Display*, XErrorEvent* error)
{
    if (error->error_code == BadAccess)
        grabRefused = true;
    return 0;
}

bool isModifier(Key key)
{
    return key != Key::other && key != Key::space && key != Key::escape;
}

// A key of the trigger and the modifiers that must be down with it for the grab to answer.
struct TriggerKey {
    KeySym symbol;
    enum class With { nothing, alt, control } with;
};

std::vector<TriggerKey> triggerKeys(DictationTrigger trigger)
{
    using W = TriggerKey::With;
    switch (trigger.value()) {
    case DictationTrigger::globe: return {{XK_Menu, W::nothing}};
    case DictationTrigger::rightOption: return {{XK_Alt_R, W::nothing}, {XK_ISO_Level3_Shift, W::nothing}};
    case DictationTrigger::controlOption:
        return {{XK_Control_L, W::alt}, {XK_Control_R, W::alt}, {XK_Alt_L, W::control}, {XK_Alt_R, W::control}};
    }
    return {};
}

// Every key the layout gives `symbol` (AltGr layouts put ISO_Level3_Shift on more than one).
std::vector<unsigned> keycodesOf(Display* display, KeySym symbol)
{
    int low = 0;
    int high = 0;
    XDisplayKeycodes(display, &low, &high);
    std::vector<unsigned> codes;
    for (int code = low; code <= high; ++code)
        if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0) == symbol)
            codes.push_back(static_cast<unsigned>(code));
    return codes;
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
    if (!XQueryExtension(display, "XInputExtension", &opcode_, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success) {
        XCloseDisplay(display);
        return false;
    }
    // A held Space or Escape repeats as presses alone, as the raw events show it.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    display_ = display;
    modifiers_ = {};
    leftAlt_ = false;
    watching_ = false;
    down_.reset();
    keeping_ = false;
    space_ = XKeysymToKeycode(display, XK_space);
    escape_ = XKeysymToKeycode(display, XK_Escape);
    if (!grabTrigger()) {
        XCloseDisplay(display);
        display_ = nullptr;
        return false;
    }
    handler_ = std::move(handler);
    notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { read(); });
    return true;
}

void X11KeyboardHook::stop()
{
    if (!display_)
        return;
    take(false, false);
    watch(false);
    ungrabTrigger();
    notifier_.reset();
    XCloseDisplay(display_);
    display_ = nullptr;
    handler_ = {};
}

void X11KeyboardHook::setTrigger(DictationTrigger trigger)
{
    if (trigger == trigger_)
        return;
    trigger_ = trigger;
    if (!display_)
        return;
    regrab();
}

void X11KeyboardHook::regrab()
{
    watch(false);
    ungrabTrigger();
    if (grabTrigger())
        return;
    // Another program holds the keys: the shortcut is lost, and a later start tries again.
    const auto handler = handler_;
    stop();
    if (handler)
        handler(ShortcutKeyEvent{ShortcutKeyEvent::Kind::hookLost});
}

std::vector<unsigned> X11KeyboardHook::triggerCodes() const
{
    std::vector<unsigned> codes;
    for (const TriggerKey& key : triggerKeys(trigger_))
        for (const unsigned code : keycodesOf(display_, key.symbol))
            codes.push_back(code);
    return codes;
}

bool X11KeyboardHook::grabTrigger()
{
    codes_ = triggerCodes();
    const Window root = DefaultRootWindow(display_);
    const unsigned alt = XkbKeysymToModifiers(display_, XK_Alt_L);
    const unsigned numLock = XkbKeysymToModifiers(display_, XK_Num_Lock);
    std::vector<unsigned> locks{0, LockMask};
    if (numLock != 0)
        locks.insert(locks.end(), {numLock, numLock | LockMask});
    const auto previous = XSetErrorHandler(noteError);
    for (const TriggerKey& key : triggerKeys(trigger_)) {
        const unsigned with = key.with == TriggerKey::With::alt       ? alt
                              : key.with == TriggerKey::With::control ? unsigned(ControlMask)
                                                                      : 0u;
        for (const unsigned code : keycodesOf(display_, key.symbol)) {
            for (const unsigned lock : locks) {
                grabRefused = false;
                // The keyboard waits for our word on each press (see triggerPressed()).
                XGrabKey(display_, static_cast<int>(code), with | lock, root, False, GrabModeAsync, GrabModeSync);
                XSync(display_, False);
                if (!grabRefused)
                    grabs_.push_back({code, with | lock});
            }
        }
    }
    XSetErrorHandler(previous);
    return !grabs_.empty();
}

void X11KeyboardHook::ungrabTrigger()
{
    const Window root = DefaultRootWindow(display_);
    for (const Grab& grab : grabs_)
        XUngrabKey(display_, static_cast<int>(grab.keycode), grab.modifiers, root);
    XSync(display_, False);
    grabs_.clear();
}

std::optional<qint64> X11KeyboardHook::focusOwner()
{
    if (!display_)
        return std::nullopt;
    Window window = 0;
    int revert = 0;
    XGetInputFocus(display_, &window, &revert);
    const Window root = DefaultRootWindow(display_);
    const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
    std::optional<qint64> owner;
    // A window that goes away meanwhile answers BadWindow, which must not end the helper.
    const auto previous = XSetErrorHandler(noteError);
    // The focus may sit on a child of the program's top-level window, which names the process.
    for (int depth = 0; !owner && window != None && window != PointerRoot && window != root && depth < 32; ++depth) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data)
                == Success
            && data) {
            if (type == XA_CARDINAL && format == 32 && count == 1)
                owner = qint64(*reinterpret_cast<const unsigned long*>(data));
            XFree(data);
        }
        Window rootOfTree = 0;
        Window parent = None;
        Window* children = nullptr;
        unsigned int childCount = 0;
        if (!owner && !XQueryTree(display_, window, &rootOfTree, &parent, &children, &childCount))
            parent = None;
        if (children)
            XFree(children);
        window = parent;
    }
    XSync(display_, False);
    XSetErrorHandler(previous);
    return owner;
}

bool X11KeyboardHook::isTriggerGrab(unsigned keycode) const
{
    for (const Grab& grab : grabs_)
        if (grab.keycode == keycode)
            return true;
    return false;
}

void X11KeyboardHook::grab(unsigned keycode, bool on, bool& current)
{
    if (!display_ || keycode == 0 || on == current)
        return;
    const Window root = DefaultRootWindow(display_);
    // Whatever modifiers (the trigger's, Caps or Num Lock) are down with it.
    const auto previous = XSetErrorHandler(noteError);
    if (on)
        XGrabKey(display_, static_cast<int>(keycode), AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
    else
        XUngrabKey(display_, static_cast<int>(keycode), AnyModifier, root);
    XSync(display_, False);
    XSetErrorHandler(previous);
    current = on;
}

void X11KeyboardHook::take(bool space, bool escape)
{
    grab(space_, space, spaceTaken_);
    grab(escape_, escape, escapeTaken_);
    // The round trip may have queued events the socket will not announce again.
    if (display_ && notifier_ && XEventsQueued(display_, QueuedAlready) > 0)
        QTimer::singleShot(0, notifier_.get(), [this] { read(); });
}

void X11KeyboardHook::watch(bool on)
{
    if (!display_ || on == watching_)
        return;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    if (on) {
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
    }
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    XSync(display_, False);
    watching_ = on;
    if (!on)
        keeping_ = false; // the Menu key's grab ends with its release
}

bool X11KeyboardHook::triggerReleased() const
{
    switch (trigger_.value()) {
    case DictationTrigger::globe: return !modifiers_.globe;
    case DictationTrigger::rightOption: return !modifiers_.rightAlt;
    case DictationTrigger::controlOption: return !(modifiers_.control && modifiers_.alt);
    }
    return true;
}

ShortcutKeyEvent::Modifiers X11KeyboardHook::modifiersOf(unsigned state) const
{
    ShortcutKeyEvent::Modifiers m;
    m.shift = (state & ShiftMask) != 0;
    m.control = (state & ControlMask) != 0;
    m.alt = (state & XkbKeysymToModifiers(display_, XK_Alt_L)) != 0;
    m.super = (state & XkbKeysymToModifiers(display_, XK_Super_L)) != 0;
    return m;
}

void X11KeyboardHook::triggerPressed(unsigned keycode, unsigned long time)
{
    // From here to the trigger's release the other keys are watched. The keyboard waits for us:
    // the raw events are asked for and the keys read while nothing else has happened, then the
    // press goes on to the focused window as if nobody had grabbed it (AltGr still types, a
    // combination still reaches its application), and a quick release after it is seen.
    watch(true);
    char keys[32] = {};
    XQueryKeymap(display_, keys);
    // The Menu key standing in for the globe key is dictation's alone, as the globe key is: an
    // application would open a context menu and take the focus from the field being dictated into.
    // It stays with us, and so do the keys typed while it is held.
    keeping_ = trigger_ == DictationTrigger::globe;
    XAllowEvents(display_, keeping_ ? AsyncKeyboard : ReplayKeyboard, time);
    XFlush(display_);
    modifiers_ = {};
    leftAlt_ = false;
    for (unsigned code = 8; code < 256; ++code) {
        if ((keys[code / 8] & (1 << (code % 8))) == 0)
            continue;
        switch (classify(display_, code)) {
        case Key::globe: modifiers_.globe = true; break;
        case Key::rightAlt: modifiers_.rightAlt = true; break;
        case Key::leftAlt: leftAlt_ = true; break;
        case Key::control: modifiers_.control = true; break;
        case Key::shift: modifiers_.shift = true; break;
        case Key::super: modifiers_.super = true; break;
        default: break;
        }
    }
    modifiers_.alt = leftAlt_ || modifiers_.rightAlt;
    ShortcutKeyEvent event;
    event.kind = ShortcutKeyEvent::Kind::modifiersChanged;
    event.key = classify(display_, keycode);
    event.modifiers = modifiers_;
    if (handler_)
        handler_(event);
    if (display_ && triggerReleased())
        watch(false);
}

void X11KeyboardHook::deliver(Key key, bool down, bool repeat)
{
    ShortcutKeyEvent event;
    event.key = key;
    event.repeat = repeat;
    event.kind = isModifier(key) ? ShortcutKeyEvent::Kind::modifiersChanged
                                 : (down ? ShortcutKeyEvent::Kind::keyDown : ShortcutKeyEvent::Kind::keyUp);
    event.modifiers = modifiers_;
    if (event.kind == ShortcutKeyEvent::Kind::modifiersChanged && repeat)
        return; // a held modifier repeating changes nothing
    if (handler_)
        handler_(event);
}

void X11KeyboardHook::watched(unsigned keycode, bool down, bool repeat)
{
    const Key key = classify(display_, keycode);
    auto& m = modifiers_;
    switch (key) {
    case Key::globe: m.globe = down; break;
    case Key::rightAlt: m.rightAlt = down; break;
    case Key::leftAlt: leftAlt_ = down; break;
    case Key::control: m.control = down; break;
    case Key::shift: m.shift = down; break;
    case Key::super: m.super = down; break;
    default: break;
    }
    m.alt = leftAlt_ || m.rightAlt;
    deliver(key, down, repeat);
    if (display_ && triggerReleased())
        watch(false);
}

void X11KeyboardHook::read()
{
    while (display_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MappingNotify) {
            // Another layout: the trigger's keys may sit elsewhere now.
            XRefreshKeyboardMapping(&event.xmapping);
            // Sent also when events switch between keyboards of one layout: then nothing moved.
            if (event.xmapping.request == MappingKeyboard && triggerCodes() != codes_)
                regrab();
            continue;
        }
        if (event.type == KeyPress || event.type == KeyRelease) {
            const XKeyEvent& key = event.xkey;
            const bool down = event.type == KeyPress;
            const bool repeat = down && down_.test(key.keycode % down_.size());
            down_.set(key.keycode % down_.size(), down);
            if (down && isTriggerGrab(key.keycode) && key.keycode != space_ && key.keycode != escape_) {
                triggerPressed(key.keycode, key.time);
                continue;
            }
            // While the Menu key holds the keyboard every key comes here, and the raw events are
            // not sent to the holder.
            if (keeping_) {
                watched(key.keycode, down, repeat);
                continue;
            }
            // Space and Escape while taken arrive here, and not through the raw events.
            const Key which = key.keycode == space_ && spaceTaken_     ? Key::space
                              : key.keycode == escape_ && escapeTaken_ ? Key::escape
                                                                       : Key::other;
            if (which == Key::other)
                continue;
            if (!watching_)
                modifiers_ = modifiersOf(key.state);
            deliver(which, down, repeat);
            continue;
        }
        if (event.xcookie.type != GenericEvent || event.xcookie.extension != opcode_
            || !XGetEventData(display_, &event.xcookie))
            continue;
        const int type = event.xcookie.evtype;
        if (watching_ && !keeping_ && (type == XI_RawKeyPress || type == XI_RawKeyRelease)) {
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            const auto keycode = static_cast<unsigned>(raw->detail);
            const bool repeat = (raw->flags & XIKeyRepeat) != 0;
            XFreeEventData(display_, &event.xcookie);
            const Key key = classify(display_, keycode);
            if ((key == Key::space && spaceTaken_) || (key == Key::escape && escapeTaken_))
                continue; // its grab reports it
            watched(keycode, type == XI_RawKeyPress, repeat);
            continue;
        }
        XFreeEventData(display_, &event.xcookie);
    }
}

} // namespace tessary
