/*
 * Runs an application on a private X display with its own session bus and keyring, and drives it
 * as a person would: real pointer and key events go in, and the accessibility tree is read back to
 * see what is shown. Desktop::start must succeed first, since App takes its environment, display
 * and bus address from there; App::start or App::attach then finds the application on the
 * accessibility bus. From then on each look goes through App::elements, which reads the tree
 * afresh, and find, reveal and click build on that list. Waiting loops keep the Qt event loop
 * turning, because process output and bus signals arrive through it.
 */
#include "tests/e2e/support/E2EDesktop.h"
#include "tests/e2e/support/E2EFocusEar.h"
#include "tests/support/XvfbDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>

#include <atspi/atspi-constants.h>

// The role names of the accessibility library (no bus of its own is opened for them).
extern "C" char* atspi_role_get_name(AtspiRole role);
// Declared by hand so that no GLib header is needed; roleName frees the string it gets from the
// accessibility library with it.
extern "C" void g_free(void* memory);

// Last: Xlib's macros (None, Bool, Status) would rewrite the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tessary::e2e {

namespace {

// Tested only between levels of the tree, so a level begun below the limit is read to its end and
// the list may come out longer than this.
constexpr int elementLimit = 6000;
// An element at this depth is still listed, but its children are not followed, which also ends the
// walk in a tree that leads back into itself.
constexpr int depthLimit = 80;

// The desktop's browser: notes each address and, when a choice is set, follows the stand-in's
// sign-in page the way a person clicking "Allow" would, then hands the final link to the
// application as the desktop does, as a second launch.
constexpr char browserScript[] = R"(#!/bin/sh
url="$1"
printf '%s\n' "$url" >> "$TESSARY_E2E_DIR/opened.txt"
choice=$(cat "$TESSARY_E2E_DIR/choice" 2>/dev/null) || exit 0
[ -n "$choice" ] || exit 0
case "$url" in https://127.0.0.1:*) ;; *) exit 0 ;; esac
ca="$TESSARY_E2E_DIR/ca.pem"
page=$(curl -s --max-time 30 --cacert "$ca" "$url") || exit 0
href=$(printf '%s' "$page" | tr '\n' ' ' | sed -n "s/.*id=\"$choice\" href=\"\([^\"]*\)\".*/\1/p" | sed 's/&amp;/\&/g')
[ -n "$href" ] || exit 0
origin=$(printf '%s' "$url" | sed 's#^\(https://[^/]*\).*#\1#')
case "$href" in /*) href="$origin$href" ;; esac
location=$(curl -s --max-time 30 --cacert "$ca" -o /dev/null -D - "$href" | tr -d '\r' | sed -n 's/^[Ll]ocation: //p')
printf 'followed %s\n' "$location" >> "$TESSARY_E2E_DIR/opened.txt"
case "$location" in tessaryhq://*) exec "$TESSARY_E2E_SECOND_LAUNCH" "$location" ;; esac
)";

// The condition is tested before the deadline, so one that already holds succeeds even with 0 ms.
// Rounds are only milliseconds apart, which suits cheap questions; conditions that read the
// accessibility tree go through App::waitUntil, which spaces its looks out.
bool waitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Declared ahead because attach and hearFocus call it before its body appears. The default for the
// arguments may stand only here, not again at the definition.
QDBusMessage callOn(const QString& service, const QString& path, const char* interface, const char* method,
                    const QVariantList& arguments = {});

} // namespace

// Waits the whole time but keeps delivering events, so the application's output is still collected
// during a pause. A plain sleep would leave it unread in the pipe.
void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// An empty role or an empty name accepts anything. For an exact match the text counts only when
// the name is empty: looking for "Send" accepts an element without a name whose text is "Send",
// but not one named "Message" with that text. With contains set, a part of either is enough.
bool Match::accepts(const Element& e) const
{
    if (enabledOnly && !e.enabled)
        return false;
    if (!role.isEmpty() && e.role != role)
        return false;
    if (name.isEmpty())
        return true;
    if (contains)
        return e.name.contains(name) || e.text.contains(name);
    return e.name == name || (e.name.isEmpty() && e.text == name);
}

// For failure messages: role button, name Send and index 2 give: button "Send" #2. Index 0 is left
// out. The four strings are filled in by one arg call, so a percent sign within a name is not
// taken for a placeholder.
QString Match::describe() const
{
    return QStringLiteral("%1 \"%2\"%3%4")
        .arg(role.isEmpty() ? QStringLiteral("element") : role, name, contains ? QStringLiteral(" (part)") : QString(),
             index ? QStringLiteral(" #%1").arg(index) : QString());
}

// ---- Desktop ----

struct Desktop::X {
    // Null until Desktop::start has opened the display, so a Desktop that never started closes
    // nothing.
    Display* display = nullptr;
    ~X()
    {
        if (display)
            XCloseDisplay(display);
    }
};

Desktop::Desktop(QSize screen) : screen_(screen), x_(std::make_unique<X>()) { }

// The X connection is closed before the server ends, because Xlib by default exits the whole
// process when it loses its server. The children then go in reverse order of their start, each
// before what it depends on, with 5 seconds to end before it is killed.
Desktop::~Desktop()
{
    x_.reset();
    for (QProcess* p : {&keyring_, &bus_, &xvfb_}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(5000);
        }
    }
}

// Gives an empty string on success and otherwise the reason, which a caller can show. The order
// matters: the bus needs the display's name, and the keyring and the application need both the
// display and the bus address through environment().
QString Desktop::start()
{
    for (const char* program : {"Xvfb", "dbus-daemon", "gnome-keyring-daemon", "curl"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QStringLiteral("needs %1").arg(QString::fromLatin1(program));
    }
    if (!dir_.isValid())
        return QStringLiteral("no temporary folder");
    for (const char* sub : {"home", "run", "data", "config", "cache", "bin"})
        QDir(dir_.path()).mkpath(QString::fromLatin1(sub));
    // The XDG rules ask that the runtime folder be open to its owner alone, and programs that use
    // it may refuse or complain otherwise.
    QFile::setPermissions(dir_.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Carries the name of the usual link opener and lies in the folder that environment() puts
    // first in PATH, so a program that looks up xdg-open there runs this script instead of a real
    // browser.
    QFile browser(dir_.filePath(QStringLiteral("bin/xdg-open")));
    if (!browser.open(QIODevice::WriteOnly) || browser.write(browserScript) < 0)
        return QStringLiteral("could not write the browser");
    browser.close();
    browser.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Without -noreset an X server starts over when its last client leaves, losing the state held
    // in it; with it the display stays as it is while applications come and go.
    const std::optional<QString> display = test::startXvfb(xvfb_, screen_, {QStringLiteral("-noreset")});
    if (!display)
        return QStringLiteral("Xvfb did not start");
    display_ = *display;
    x_->display = XOpenDisplay(display_.toLocal8Bit().constData());
    if (!x_->display)
        return QStringLiteral("could not open ") + display_;
    // Every pointer and key event below is sent through XTest, so a server without it is turned
    // down here rather than at the first click.
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x_->display, &event, &error, &major, &minor))
        return QStringLiteral("the X server has no XTest");

    // The session bus starts the accessibility bus on demand, for this display.
    QProcessEnvironment busEnv = QProcessEnvironment::systemEnvironment();
    busEnv.insert(QStringLiteral("DISPLAY"), display_);
    busEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("run")));
    busEnv.insert(QStringLiteral("HOME"), homePath());
    busEnv.remove(QStringLiteral("WAYLAND_DISPLAY"));
    bus_.setProcessEnvironment(busEnv);
    // With --nofork the daemon stays this process's child, so the destructor can end it. The
    // address goes to file descriptor 1, its standard output, which is read just below.
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // The address may arrive in pieces, so they are added up until the line break that ends it. A
    // daemon that exits early ends the wait too, and the missing line break then tells failure
    // from success.
    QByteArray address;
    if (!waitFor(
            [&] {
                address += bus_.readAllStandardOutput();
                return address.contains('\n') || bus_.state() == QProcess::NotRunning;
            },
            20000)
        || !address.contains('\n'))
        return QStringLiteral("the session bus did not start");
    busAddress_ = QString::fromLatin1(address.trimmed());

    // This process reads the tree on the same buses as the application.
    qputenv("DISPLAY", display_.toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.toLocal8Bit());

    // An unlocked keyring, so the session outlives the application as the desktop's would. It stays in the
    // foreground, a child that ends with the desktop: one that put itself in the background would not.
    keyring_.setProcessEnvironment(environment());
    keyring_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    keyring_.setStandardOutputFile(QProcess::nullDevice());
    keyring_.start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                                            QStringLiteral("--components=secrets")});
    keyring_.write("pw");
    // The daemon reads the password from its standard input up to the end of the stream, so it is
    // this close that lets it go on.
    keyring_.closeWriteChannel();
    // A connection under a name of its own, used just to ask whether the keyring has registered,
    // and dropped again below by that same name.
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress_, QStringLiteral("e2e-desktop-keyring"));
    const bool keyringUp = waitFor(
        [&] {
            return keyring_.state() == QProcess::NotRunning
                   || (bus.isConnected()
                       && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")));
        },
        20000);
    // Asked again because the wait above also ends with true when the daemon has exited. Only the
    // registered name shows that the keyring really answers.
    const bool registered =
        bus.isConnected() && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
    QDBusConnection::disconnectFromBus(QStringLiteral("e2e-desktop-keyring"));
    if (!keyringUp || !registered)
        return QStringLiteral("the keyring did not start");

    return {};
}

QString Desktop::homePath() const
{
    return dir_.filePath(QStringLiteral("home"));
}

// Starts from the test process's own environment and then redirects whatever would lead to the
// user's real desktop. The keyring and the application both get this one, so they share a home, a
// bus and a display. The display and bus address are filled in only once start has set them.
QProcessEnvironment Desktop::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These would point a program at another display, browser, keyring or desktop theme than the
    // ones set up here. They are removed rather than emptied, as some programs treat a variable
    // that is set but empty as present.
    for (const char* drop : {"WAYLAND_DISPLAY", "BROWSER", "DEFAULT_BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "GNOME_KEYRING_CONTROL", "TESSARY_SECRET_SERVICE_TEST", "QT_QPA_PLATFORMTHEME"})
        env.remove(QString::fromLatin1(drop));
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
    env.insert(QStringLiteral("HOME"), homePath());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir_.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("PATH"), dir_.filePath(QStringLiteral("bin")) + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("TESSARY_E2E_DIR"), dir_.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Makes Qt publish its accessibility tree without waiting for an assistive tool to announce
    // itself; without a tree App would find nothing to read.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
    // libxcb's own reads past a string's end trip the sanitizer's strndup check; not our code.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"))
                   + QStringLiteral(":intercept_strndup=0"));
    return env;
}

// Links come in the order they were opened, repeats included. The browser script writes its own
// "followed" lines to the same file, and those are left out. No file yet means that nothing was
// opened, which gives an empty list.
QStringList Desktop::openedLinks() const
{
    QFile file(dir_.filePath(QStringLiteral("opened.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList links;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(u"followed "))
            links << line;
    return links;
}

// The script reads this file at each launch, so a new choice holds from the next opened link on.
// It is the id of the link to follow on the page; an empty one makes the script note the address
// and stop there.
void Desktop::setBrowserChoice(const QString& linkID)
{
    QFile file(dir_.filePath(QStringLiteral("choice")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(linkID.toUtf8());
}

// The old file has to go first, because QFile::copy does not overwrite an existing one and would
// leave the earlier certificate in place. The script gives this file to curl as the authority to
// check the page against.
void Desktop::setBrowserCertificate(const QString& pemPath)
{
    QFile::remove(dir_.filePath(QStringLiteral("ca.pem")));
    QFile::copy(pemPath, dir_.filePath(QStringLiteral("ca.pem")));
}

// Screen -1 stands for the one the pointer is already on. Xlib keeps requests in a buffer, so
// without the flush the move might not reach the server before the wait that gives the application
// time to react to it.
void Desktop::moveTo(QPoint p)
{
    XTestFakeMotionEvent(x_->display, -1, p.x(), p.y(), CurrentTime);
    XFlush(x_->display);
    settle(30);
}

// The button stays down until release is called, which is what drag relies on. The pointer moves
// first because the server delivers the press to whatever lies under it.
void Desktop::press(QPoint p, int button)
{
    moveTo(p);
    XTestFakeButtonEvent(x_->display, static_cast<unsigned>(button), True, CurrentTime);
    XFlush(x_->display);
    settle(30);
}

void Desktop::release(QPoint p, int button)
{
    moveTo(p);
    XTestFakeButtonEvent(x_->display, static_cast<unsigned>(button), False, CurrentTime);
    XFlush(x_->display);
    settle(60);
}

void Desktop::click(QPoint p, int button)
{
    press(p, button);
    release(p, button);
}

// Does not use click, whose pauses add up to 30 + 30 + 30 + 60 = 150 ms from one press to the
// next. Here the presses are about 40 ms apart, well within a usual double-click interval.
void Desktop::doubleClick(QPoint p)
{
    moveTo(p);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(x_->display, 1, True, CurrentTime);
        XTestFakeButtonEvent(x_->display, 1, False, CurrentTime);
        XFlush(x_->display);
        settle(40);
    }
}

// Travels in twelve moves, since a jump straight to the end may not be taken for a drag. A drag of
// 120 pixels passes 10, 20, 30 and so on, and the twelfth move lands exactly on the end point.
// Multiplying before dividing keeps rounding errors from adding up.
void Desktop::drag(QPoint from, QPoint to)
{
    press(from);
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * i / steps);
    release(to);
}

void Desktop::scroll(QPoint p, int clicks)
{
    moveTo(p);
    // X11 reports the wheel as buttons: 4 turns it up and 5 down. A negative count therefore
    // scrolls up, a positive one down, and 0 only moves the pointer.
    const unsigned button = clicks < 0 ? 4 : 5;
    for (int i = 0; i < std::abs(clicks); ++i) {
        XTestFakeButtonEvent(x_->display, button, True, CurrentTime);
        XTestFakeButtonEvent(x_->display, button, False, CurrentTime);
        XFlush(x_->display);
        settle(15);
    }
    settle(60);
}

namespace {

// The keycode for a key symbol and whether it needs Shift on this server's map.
std::pair<KeyCode, bool> keyFor(Display* display, KeySym sym)
{
    // A result of 0 means that no key on this server's map gives the symbol; callers skip it.
    const KeyCode code = XKeysymToKeycode(display, sym);
    if (!code)
        return {0, false};
    // Level 0 is the key alone and level 1 the key with Shift. The letter A shares its key with a:
    // level 0 gives a and level 1 gives A, so A needs Shift and a does not.
    const bool shifted =
        XkbKeycodeToKeysym(display, code, 0, 0) != sym && XkbKeycodeToKeysym(display, code, 0, 1) == sym;
    return {code, shifted};
}

void sendKey(Display* display, KeyCode code, bool down)
{
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XFlush(display);
}

} // namespace

// Keys go to whatever has the focus, so the field must have been clicked first. Characters outside
// ASCII, or without a key on the map, are left out without a word: "café" arrives as "caf".
void Desktop::type(const QString& text)
{
    const KeyCode shift = XKeysymToKeycode(x_->display, XK_Shift_L);
    for (const QChar c : text) {
        // For printable ASCII the key symbol has the same number as the character, so a cast is
        // enough. Line break and tab are control characters without that match and are named one
        // by one.
        KeySym sym = c == u'\n' ? XK_Return : c == u'\t' ? XK_Tab : static_cast<KeySym>(c.unicode());
        if (c.unicode() >= 0x80)
            continue; // the server's map has printable ASCII only
        const auto [code, shifted] = keyFor(x_->display, sym);
        if (!code)
            continue;
        if (shifted)
            sendKey(x_->display, shift, true);
        sendKey(x_->display, code, true);
        sendKey(x_->display, code, false);
        if (shifted)
            sendKey(x_->display, shift, false);
        settle(8);
    }
    settle(40);
}

// The last part is the key and the parts before it are modifiers, as in ctrl+shift+Tab. Modifiers
// may be in either case, but key names follow X11's spelling, capitals included: Return, Escape.
// The plus key has to be written as its name, plus, since the sign itself splits the combination.
void Desktop::key(const QString& combo)
{
    // Keys are put at the front as they go down, so the loop at the end lets them go in reverse:
    // ctrl down, a down, a up, ctrl up. The modifier is thus still held when the main key is
    // released.
    QList<KeyCode> held;
    const QStringList parts = combo.split(u'+');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = parts[i];
        KeySym sym = NoSymbol;
        if (i + 1 < parts.size()) {
            const QString m = part.toLower();
            sym = m == u"ctrl"    ? XK_Control_L
                  : m == u"shift" ? XK_Shift_L
                  : m == u"alt"   ? XK_Alt_L
                  : m == u"super" ? XK_Super_L
                                  : NoSymbol;
        } else {
            // Symbols such as / are known to X11 by a word (slash), so the lookup by name fails
            // for the sign itself; a single character then falls back to its own code.
            sym = XStringToKeysym(part.toLatin1().constData());
            if (sym == NoSymbol && part.size() == 1)
                sym = static_cast<KeySym>(part.at(0).unicode());
        }
        const auto [code, shifted] = keyFor(x_->display, sym);
        if (!code)
            continue;
        // A last key that needs Shift brings it along: ctrl+A presses ctrl, Shift and a. Shift
        // joins the held keys so that it is released with them.
        if (shifted && i + 1 == parts.size()) {
            const KeyCode shift = XKeysymToKeycode(x_->display, XK_Shift_L);
            sendKey(x_->display, shift, true);
            held.prepend(shift);
        }
        sendKey(x_->display, code, true);
        held.prepend(code);
    }
    for (const KeyCode code : held)
        sendKey(x_->display, code, false);
    settle(80);
}

// Reads the root window, so menus and dialogs in windows of their own are in the picture too. An
// image the server refuses comes back as a null QImage.
QImage Desktop::screenshot() const
{
    const Window root = DefaultRootWindow(x_->display);
    XImage* image = XGetImage(x_->display, root, 0, 0, static_cast<unsigned>(screen_.width()),
                              static_cast<unsigned>(screen_.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage out(screen_, QImage::Format_RGB32);
    // The top byte of a pixel is not dependable on a 24-bit display, so it is set to opaque, as
    // Format_RGB32 expects. XGetPixel takes care of the image's byte order and row padding.
    for (int y = 0; y < screen_.height(); ++y)
        for (int x = 0; x < screen_.width(); ++x)
            out.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000u);
    XDestroyImage(image);
    return out;
}

// Asks for a selection such as CLIPBOARD the way a pasting program does: the owner writes the text
// into a property of our window and then sends SelectionNotify. No value means there was no answer
// or no text in UTF-8; an owner that holds an empty text may still give an empty string.
std::optional<QString> Desktop::selection(const QString& name) const
{
    Display* display = x_->display;
    const Atom which = XInternAtom(display, name.toLatin1().constData(), False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom into = XInternAtom(display, "TESSARY_E2E_SELECTION", False);
    // A window of our own, never shown, that the owner answers to.
    const Window asker = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display, which, utf8, into, asker, CurrentTime);
    XFlush(display);
    std::optional<QString> text;
    XEvent event;
    // The owner answers from its event loop, which a loaded machine may hold for a while.
    const bool answered =
        waitFor([&] { return XCheckTypedWindowEvent(display, asker, SelectionNotify, &event); }, 15000);
    // A property of 0 is the protocol's way of saying that the selection has no owner or that the
    // owner cannot give it as UTF-8.
    if (answered && event.xselection.property != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is counted in units of four bytes, so 1 << 20 allows 4 MiB. Format 8 means
        // plain bytes; anything else is not text and is passed over. The property is deleted once
        // it has been read to its end.
        if (XGetWindowProperty(display, asker, into, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                               &data)
                == Success
            && data && format == 8)
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
        if (data)
            XFree(data);
    }
    XDestroyWindow(display, asker);
    XFlush(display);
    return text;
}

// ---- App ----

// The application's side of the accessibility bus, read with plain D-Bus calls sent in batches:
// one round of questions per level of the tree rather than one wait per question.
struct App::Tree {
    // Opened by the first findOnBus that reaches the accessibility bus and then kept, so later
    // looks, and a second start, use the same connection.
    std::optional<QDBusConnection> bus;
    QString service; // the application's name on the accessibility bus
    std::unique_ptr<FocusEar> ear;
    // The listener goes before the connection that feeds it is closed.
    ~Tree()
    {
        ear.reset();
        if (bus)
            QDBusConnection::disconnectFromBus(bus->name());
    }
};

App::App(Desktop& desktop, QString program, QStringList arguments, QProcessEnvironment extra)
    : desktop_(desktop), program_(std::move(program)), arguments_(std::move(arguments)), extra_(std::move(extra)),
      tree_(std::make_unique<Tree>())
{
    // Standard output and errors go into one text, in the order they arrive, so a failure message
    // shows them together.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process_, &QProcess::readyRead, &process_,
                     [this] { output_ += QString::fromLocal8Bit(process_.readAll()); });
}

App::~App()
{
    // Ends the process while output_ and the other members its signal handler uses still exist. An
    // application that was only attached to was not started by process_, so quit leaves it
    // running.
    quit();
}

// Gives an empty string once a window is in the tree, and otherwise a reason with the
// application's output. The two waits each get the full ms, so a slow start can take about twice
// that, besides the 20 seconds allowed for launching.
QString App::start(int ms)
{
    QProcessEnvironment env = desktop_.environment();
    // The browser script launches this program with the final link. The extra variables are put in
    // last, so they win over everything the desktop sets.
    env.insert(QStringLiteral("TESSARY_E2E_SECOND_LAUNCH"), program_);
    for (const QString& key : extra_.keys())
        env.insert(key, extra_.value(key));
    process_.setProcessEnvironment(env);
    process_.start(program_, arguments_);
    if (!process_.waitForStarted(20000))
        return QStringLiteral("could not start ") + program_;
    // The bus knows applications by connection names such as :1.5, which say nothing about the
    // program. The process id behind each name is compared with that of our own child.
    const auto pid = static_cast<uint>(process_.processId());
    const bool found = findOnBus(
        [&](const QString& service) {
            const QDBusReply<uint> owner = tree_->bus->interface()->servicePid(service);
            return owner.isValid() && owner.value() == pid;
        },
        ms);
    if (!found)
        return QStringLiteral("%1 never showed in the accessibility tree:\n%2").arg(program_, output());
    if (!waitUntil([&] { return find(Match::named({}, QStringLiteral("frame"))).has_value(); }, ms))
        return QStringLiteral("%1 showed no window:\n%2").arg(program_, output());
    return {};
}

// Goes through the connections on the accessibility bus until accept takes one, then keeps its
// name as the service that all later calls go to. Any failure on the way, such as a bus not yet
// up, only ends this look, and the next one starts over from there.
bool App::findOnBus(const std::function<bool(const QString& service)>& accept, int ms)
{
    return waitUntil(
        [&] {
            if (!tree_->bus) {
                QDBusMessage ask =
                    QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                   QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
                // This desktop's own session bus, whatever bus the test process started with.
                static int sessions = 0;
                // Qt keeps connections by name and hands back the existing one for a name in use,
                // so the counter gives each attempt a new one. It is closed again once the
                // accessibility bus's address has been asked for.
                QDBusConnection session = QDBusConnection::connectToBus(
                    desktop_.environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
                    QStringLiteral("e2e-session-%1").arg(++sessions));
                const QDBusMessage answer = session.call(ask, QDBus::Block, 5000);
                QDBusConnection::disconnectFromBus(session.name());
                if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
                    return false;
                static int connections = 0;
                const QString name = QStringLiteral("e2e-a11y-%1").arg(++connections);
                QDBusConnection bus = QDBusConnection::connectToBus(answer.arguments().first().toString(), name);
                if (!bus.isConnected())
                    return false;
                tree_->bus = bus;
            }
            // Each connection has one unique name beginning with a colon and may own readable
            // names besides. Taking only the unique ones asks each program once.
            const QDBusReply<QStringList> names = tree_->bus->interface()->registeredServiceNames();
            for (const QString& name : names.value()) {
                if (name.startsWith(u':') && accept(name)) {
                    tree_->service = name;
                    return true;
                }
            }
            return false;
        },
        ms);
}

// For an application that this object did not start: it is known by the name its accessibility
// root reports, not by a process id. As process_ stays unused, running() is false for it and
// quit() does nothing.
QString App::attach(const QString& applicationName, int ms)
{
    QStringList seen;
    const bool found = findOnBus(
        [&](const QString& service) {
            const QDBusMessage answer = tree_->bus->call(
                callOn(service, QStringLiteral("/org/a11y/atspi/accessible/root"), "org.freedesktop.DBus.Properties",
                       "Get", {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")}),
                QDBus::Block, 2000);
            if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
                return false;
            const QString name = answer.arguments().first().value<QDBusVariant>().variant().toString();
            // Collects each different name met over all looks, so that a failure can say which
            // applications were there instead.
            if (!seen.contains(name))
                seen << name;
            return name == applicationName;
        },
        ms);
    if (!found)
        return applicationName + QStringLiteral(" never showed in the accessibility tree; seen: ") + seen.join(u", ");
    if (!waitUntil([&] { return find(Match::named({}, QStringLiteral("frame"))).has_value(); }, ms))
        return applicationName + QStringLiteral(" showed no window");
    return {};
}

// Asks the process to end and waits up to 20 seconds, collecting its last output meanwhile, before
// killing it. Calling it again after the process has ended does nothing.
void App::quit()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!waitUntil([&] { return process_.state() == QProcess::NotRunning; }, 20000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Without a service elements() gives an empty list, so nothing is asked of an application that
    // is gone. The bus connection stays for a later start.
    tree_->service.clear();
}

// Needs a completed start or attach, as it listens to the service found there; before that, or
// when already listening, it does nothing. The handler is connected before the registry is told,
// so events sent right after registration are not missed.
void App::hearFocus()
{
    if (!tree_->bus || tree_->ear)
        return;
    tree_->ear = std::make_unique<FocusEar>(*tree_->bus, tree_->service);
    tree_->bus->connect(tree_->service, QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                        QStringLiteral("StateChanged"), tree_->ear.get(), SLOT(stateChanged(QDBusMessage)));
    // Told of a listener, the application starts sending what it hears.
    tree_->bus->call(callOn(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
                            "org.a11y.atspi.Registry", "RegisterEvent", {QStringLiteral("focus:")}),
                     QDBus::Block, 5000);
}

// Signals still waiting are delivered first, so the list is up to date. Without hearFocus before
// it, the list is empty.
QStringList App::heardFocus()
{
    QCoreApplication::processEvents();
    return tree_->ear ? tree_->ear->names : QStringList();
}

bool App::running() const
{
    return process_.state() != QProcess::NotRunning;
}

qint64 App::pid() const
{
    return process_.processId();
}

// -1 stands for a process ended by a signal, which includes one that quit had to kill. The value
// means something only once the process has finished.
int App::exitCode() const
{
    return process_.exitStatus() == QProcess::CrashExit ? -1 : process_.exitCode();
}

// Output is added by a signal handler that runs only while events are processed, so pending events
// are handled before the text is returned.
QString App::output()
{
    QCoreApplication::processEvents();
    return output_;
}

namespace {

constexpr auto accessibleInterface = "org.a11y.atspi.Accessible";

QDBusMessage callOn(const QString& service, const QString& path, const char* interface, const char* method,
                    const QVariantList& arguments)
{
    QDBusMessage m =
        QDBusMessage::createMethodCall(service, path, QString::fromLatin1(interface), QString::fromLatin1(method));
    m.setArguments(arguments);
    return m;
}

// States come as a set of bits over 32-bit words: state number 40 is bit 8 of word 1. A list that
// is too short, as after a failed answer, counts as the state not being set.
bool hasState(const QList<uint>& words, AtspiStateType state)
{
    const auto bit = static_cast<int>(state);
    return words.size() > bit / 32 && (words[bit / 32] & (1u << (bit % 32)));
}

QString roleName(uint role)
{
    char* name = atspi_role_get_name(static_cast<AtspiRole>(role));
    QString out = QString::fromUtf8(name);
    g_free(name);
    return out;
}

// Roles whose words sit in their text rather than their name.
bool textual(const QString& role)
{
    return role == u"text" || role == u"password text" || role == u"paragraph" || role == u"entry" || role == u"label"
           || role == u"heading" || role == u"static";
}

} // namespace

// Reads the tree level by level and then puts it in reading order. Hidden elements are left out
// together with everything below them, while those scrolled out of view are kept. Each call asks
// the application anew, so indexes and positions from one list do not carry over to the next.
std::vector<Element> App::elements()
{
    std::vector<Element> out;
    if (!tree_->bus || tree_->service.isEmpty())
        return out;
    QDBusConnection& bus = *tree_->bus;
    const QString& service = tree_->service;
    // The parent is an index into out, not into the level, and is -1 for the application's
    // windows, whose own parent is not listed.
    struct Node {
        QString path;
        int parent;
        int depth;
    };
    std::vector<Node> level{{QStringLiteral("/org/a11y/atspi/accessible/root"), -1, 0}};
    while (!level.empty() && static_cast<int>(out.size()) < elementLimit) {
        // One round: every question about every node of the level is on its way before the first answer is read.
        struct Asked {
            // Answers still on their way. Six questions for each of 100 nodes cost about one round
            // trip this way, not 600 in a row.
            QDBusPendingCall state, role, name, description, children, extents;
        };
        std::vector<Asked> asked;
        asked.reserve(level.size());
        for (const Node& node : level) {
            asked.push_back(
                {bus.asyncCall(callOn(service, node.path, accessibleInterface, "GetState")),
                 bus.asyncCall(callOn(service, node.path, accessibleInterface, "GetRole")),
                 bus.asyncCall(callOn(service, node.path, "org.freedesktop.DBus.Properties", "Get",
                                      {QString::fromLatin1(accessibleInterface), QStringLiteral("Name")})),
                 bus.asyncCall(callOn(service, node.path, "org.freedesktop.DBus.Properties", "Get",
                                      {QString::fromLatin1(accessibleInterface), QStringLiteral("Description")})),
                 bus.asyncCall(callOn(service, node.path, accessibleInterface, "GetChildren")),
                 bus.asyncCall(callOn(service, node.path, "org.a11y.atspi.Component", "GetExtents", {uint(0)}))});
        }
        std::vector<Node> next;
        struct TextAsked {
            std::size_t at;
            QString path;
            QDBusPendingCall text, count;
        };
        std::vector<TextAsked> texts;
        for (std::size_t i = 0; i < level.size(); ++i) {
            Asked& a = asked[i];
            for (QDBusPendingCall* call : {&a.state, &a.role, &a.name, &a.description, &a.children, &a.extents})
                call->waitForFinished();
            const Node& node = level[i];
            // Stays empty when the question failed, for instance because the element vanished in
            // between. It then counts as not showing and is passed over with its subtree.
            QList<uint> states;
            if (const QDBusMessage m = a.state.reply();
                m.type() == QDBusMessage::ReplyMessage && !m.arguments().isEmpty())
                m.arguments().first().value<QDBusArgument>() >> states;
            // The application's own node is never "showing"; its windows are.
            if (node.depth > 0 && !hasState(states, ATSPI_STATE_SHOWING))
                continue;
            // A layer the application hides from assistive tools (one a launch screen or a sheet covers)
            // is out of a user's reach too, whatever it draws: nothing in it is found or pressed.
            if (const QDBusMessage m = a.description.reply();
                m.type() == QDBusMessage::ReplyMessage && !m.arguments().isEmpty()
                && m.arguments().first().value<QDBusVariant>().variant().toString() == u"hidden")
                continue;
            // Stays -1 for the application's root, which gets no entry of its own, so its windows
            // become the roots of the list.
            int index = -1;
            if (node.depth > 0) {
                Element e;
                e.depth = node.depth;
                e.parent = node.parent;
                // Toolkits differ in which state they set for a usable control, so either one will
                // do. In the same way a toggle button that is held in counts as checked.
                e.enabled = hasState(states, ATSPI_STATE_ENABLED) || hasState(states, ATSPI_STATE_SENSITIVE);
                e.focused = hasState(states, ATSPI_STATE_FOCUSED);
                e.checked = hasState(states, ATSPI_STATE_CHECKED) || hasState(states, ATSPI_STATE_PRESSED);
                e.selected = hasState(states, ATSPI_STATE_SELECTED);
                if (const QDBusMessage m = a.role.reply();
                    m.type() == QDBusMessage::ReplyMessage && !m.arguments().isEmpty())
                    e.role = roleName(m.arguments().first().toUInt());
                if (const QDBusMessage m = a.name.reply();
                    m.type() == QDBusMessage::ReplyMessage && !m.arguments().isEmpty())
                    e.name = m.arguments().first().value<QDBusVariant>().variant().toString();
                if (const QDBusMessage m = a.description.reply();
                    m.type() == QDBusMessage::ReplyMessage && !m.arguments().isEmpty())
                    e.description = m.arguments().first().value<QDBusVariant>().variant().toString();
                // The extents were asked for with coordinate type 0, which is the screen, so the
                // rectangle can be used for pointer positions as it is.
                if (const QDBusMessage m = a.extents.reply();
                    m.type() == QDBusMessage::ReplyMessage && !m.arguments().isEmpty()) {
                    const QDBusArgument r = m.arguments().first().value<QDBusArgument>();
                    int x = 0, y = 0, w = 0, h = 0;
                    r.beginStructure();
                    r >> x >> y >> w >> h;
                    r.endStructure();
                    e.rect = QRect(x, y, w, h);
                }
                // Taken before the element is added: it is the place the element is about to get,
                // and its children will name it as their parent.
                index = static_cast<int>(out.size());
                // Asked here but read only after the whole level, so these questions overlap as
                // well. The place in out is kept as an index because a pointer would not survive
                // the vector growing.
                if (e.name.isEmpty() && textual(e.role))
                    texts.push_back(
                        {out.size(), node.path,
                         bus.asyncCall(callOn(service, node.path, "org.a11y.atspi.Text", "GetText", {0, 4000})),
                         bus.asyncCall(
                             callOn(service, node.path, "org.freedesktop.DBus.Properties", "Get",
                                    {QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("CharacterCount")}))});
                out.push_back(std::move(e));
            }
            if (node.depth >= depthLimit)
                continue;
            // Each child comes as a pair of service and path. The service has to be read to reach
            // the path but is not used: children are asked on the application's own service.
            if (const QDBusMessage m = a.children.reply();
                m.type() == QDBusMessage::ReplyMessage && !m.arguments().isEmpty()) {
                const QDBusArgument list = m.arguments().first().value<QDBusArgument>();
                list.beginArray();
                while (!list.atEnd()) {
                    QString childService;
                    QDBusObjectPath childPath;
                    list.beginStructure();
                    list >> childService >> childPath;
                    list.endStructure();
                    next.push_back({childPath.path(), index, node.depth + 1});
                }
                list.endArray();
            }
        }
        for (TextAsked& t : texts) {
            t.text.waitForFinished();
            t.count.waitForFinished();
            if (const QDBusMessage m = t.text.reply();
                m.type() == QDBusMessage::ReplyMessage && !m.arguments().isEmpty())
                out[t.at].text = m.arguments().first().toString();
            // A text view shorter than the range asked answers nothing at all (Qt moves no cursor past
            // its end): ask again for exactly what it holds.
            int count = 0;
            if (const QDBusMessage m = t.count.reply();
                m.type() == QDBusMessage::ReplyMessage && !m.arguments().isEmpty())
                count = m.arguments().first().value<QDBusVariant>().variant().toInt();
            // A field of 12 characters that gave nothing for 0 to 4000 is asked again for 0 to 12.
            // This call waits for its answer, but only fields that came back empty although they
            // hold text need it.
            if (out[t.at].text.isEmpty() && count > 0 && count < 4000) {
                const QDBusMessage m = bus.call(callOn(service, t.path, "org.a11y.atspi.Text", "GetText", {0, count}));
                if (m.type() == QDBusMessage::ReplyMessage && !m.arguments().isEmpty())
                    out[t.at].text = m.arguments().first().toString();
            }
        }
        level = std::move(next);
    }
    // Tree order: parents before children, siblings in order, as a reader walks it.
    std::vector<int> order;
    // The levels gave windows A and B first and then their children A1 and B1; a reader expects A,
    // A1, B, B1. The steps below group children by parent, walk down from the roots and then
    // correct the parent indexes.
    order.reserve(out.size());
    std::vector<std::vector<int>> kids(out.size());
    std::vector<int> roots;
    for (std::size_t i = 0; i < out.size(); ++i)
        (out[i].parent < 0 ? roots : kids[static_cast<std::size_t>(out[i].parent)]).push_back(static_cast<int>(i));
    // Filled back to front, because the last entry is taken first; the children below are pushed
    // the same way to keep siblings in order.
    std::vector<int> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        order.push_back(i);
        const auto& k = kids[static_cast<std::size_t>(i)];
        stack.insert(stack.end(), k.rbegin(), k.rend());
    }
    // Maps an old index to the new one. In the order A, B, A1, B1 the parent of B1 is 1; after
    // sorting B stands at 2, so the parent must become 2. Parents always come before their
    // children, so following them upwards comes to an end.
    std::vector<int> position(out.size());
    for (std::size_t n = 0; n < order.size(); ++n)
        position[static_cast<std::size_t>(order[n])] = static_cast<int>(n);
    std::vector<Element> sorted;
    sorted.reserve(out.size());
    for (const int i : order) {
        Element e = out[static_cast<std::size_t>(i)];
        if (e.parent >= 0)
            e.parent = position[static_cast<std::size_t>(e.parent)];
        sorted.push_back(std::move(e));
    }
    return sorted;
}

namespace {

bool topLevel(const QString& role)
{
    return role == u"popup menu" || role == u"menu" || role == u"window" || role == u"dialog" || role == u"frame"
           || role == u"alert" || role == u"file chooser" || role == u"tool tip";
}

// Where the element can be seen: its window and every scrolled area around it clip it.
QRect visibleArea(const std::vector<Element>& all, const Element& e, const QRect& screen)
{
    QRect area = screen;
    // Starts at the parent, so the result does not include the element's own rectangle and callers
    // intersect the two. With a list showing heights 0 to 300, an element at 350 has an area that
    // it does not touch. Ancestors that report no size are skipped, as they would make the area
    // empty.
    for (int p = e.parent; p >= 0; p = all[static_cast<std::size_t>(p)].parent) {
        const Element& ancestor = all[static_cast<std::size_t>(p)];
        if (!ancestor.rect.isEmpty())
            area = area.intersected(ancestor.rect);
        // A window of its own (a menu, a dialog) is not cut by what it opened from.
        if (topLevel(ancestor.role))
            break;
    }
    return area;
}

} // namespace

// Gives only elements of which some part can be seen. The index counts among those visible
// matches, from 0, whereas findAnywhere counts every match in the tree.
std::optional<Element> App::find(const Match& match)
{
    const QRect screen(QPoint(0, 0), desktop_.screenSize());
    const std::vector<Element> all = elements();
    int seen = 0;
    for (const Element& e : all) {
        if (!match.accepts(e) || e.rect.isEmpty() || !visibleArea(all, e, screen).intersects(e.rect))
            continue;
        // Reached only by matches that passed the test above, so elements out of view do not use
        // up an index.
        if (seen++ == match.index)
            return e;
    }
    return std::nullopt;
}

// Leaves positions aside, so it also finds what has to be scrolled to first; reveal starts from
// here.
std::optional<Element> App::findAnywhere(const Match& match)
{
    int seen = 0;
    for (const Element& e : elements()) {
        if (match.accepts(e) && seen++ == match.index)
            return e;
    }
    return std::nullopt;
}

// Turns the wheel one click at a time, looking at the tree again after each, until enough of the
// element is in view. It gives up after 200 rounds, which also ends the search when the area does
// not scroll at all.
bool App::reveal(const Match& match, int ms)
{
    const QRect screen(QPoint(0, 0), desktop_.screenSize());
    if (!waitUntil([&] { return findAnywhere(match).has_value(); }, ms))
        return false;
    for (int attempt = 0; attempt < 200; ++attempt) {
        const std::vector<Element> all = elements();
        const Element* e = nullptr;
        int seen = 0;
        for (const Element& candidate : all) {
            if (match.accepts(candidate) && seen++ == match.index) {
                e = &candidate;
                break;
            }
        }
        if (!e) {
            // Gone between two looks at the tree (a sheet's page laid out again under it): look again.
            if (!waitUntil([&] { return findAnywhere(match).has_value(); }, ms))
                return false;
            continue;
        }
        const QRect area = visibleArea(all, *e, screen);
        // The centre must be in view, and at least half of the smaller of the two heights. An
        // element 40 high needs 20 visible; one 900 high in an area of 600 can never fit, and 300
        // are enough.
        if (area.contains(e->rect.center())
            && area.intersected(e->rect).height() >= std::min(e->rect.height(), area.height()) / 2)
            return true;
        // The wheel goes over the nearest scrolled area that cuts the element off.
        QPoint at = area.center();
        for (int p = e->parent; p >= 0; p = all[static_cast<std::size_t>(p)].parent) {
            const QRect r = all[static_cast<std::size_t>(p)].rect;
            if (!r.isEmpty() && !r.contains(e->rect)) {
                at = r.intersected(screen).center();
                break;
            }
        }
        // An element below the middle of the visible area needs the wheel turned down, any other
        // one up. A single click per look keeps it from being carried past the view.
        desktop_.scroll(at, e->rect.center().y() > area.center().y() ? 1 : -1);
    }
    return false;
}

bool App::waitUntil(const std::function<bool()>& condition, int ms)
{
    // Each look reads the whole accessibility tree, which costs the application as much as it costs us:
    // a look soon after the action, then further apart the longer the wait lasts.
    QDeadlineTimer deadline(ms);
    // The looks come at about 0, 50, 150, 350 and 750 ms and then every 400 ms, plus the time each
    // look takes. The deadline is checked only after a look, so the wait may run somewhat past ms.
    int pause = 50;
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        settle(pause);
        pause = std::min(pause * 2, 400);
    }
    return true;
}

// Each look overwrites the result, so after a timeout it is empty and never an element from an
// earlier look.
std::optional<Element> App::waitFor(const Match& match, int ms)
{
    std::optional<Element> found;
    waitUntil(
        [&] {
            found = find(match);
            return found.has_value();
        },
        ms);
    return found;
}

// As find sees only what is visible, an element that is merely covered by its scrolled area or
// hidden counts as gone too.
bool App::waitGone(const Match& match, int ms)
{
    return waitUntil([&] { return !find(match); }, ms);
}

// Includes text that is scrolled out of view, since the list is not clipped to what can be seen.
QString App::shownText()
{
    QStringList lines;
    for (const Element& e : elements()) {
        if (!e.shown().isEmpty())
            lines << e.shown();
    }
    return lines.join(u'\n');
}

// One line for each element, indented by two spaces per level, such as: [button] "Send" (10,20
// 80x30) disabled. Text is shown only when it differs from the name and is cut at 80 characters.
QString App::dump()
{
    QString out;
    for (const Element& e : elements()) {
        out += QString(e.depth * 2, u' ')
               + QStringLiteral("[%1] \"%2\"%3 (%4,%5 %6x%7)%8%9%10\n")
                     .arg(e.role, e.name,
                          e.text.isEmpty() || e.text == e.name ? QString()
                                                               : QStringLiteral(" text=\"%1\"").arg(e.text.left(80)))
                     .arg(e.rect.x())
                     .arg(e.rect.y())
                     .arg(e.rect.width())
                     .arg(e.rect.height())
                     .arg(e.enabled ? QString() : QStringLiteral(" disabled"),
                          e.checked ? QStringLiteral(" checked") : QString(),
                          e.focused ? QStringLiteral(" focused") : QString());
    }
    return out;
}

// Waits for the element, scrolls it into view, lets it come to rest and then clicks the middle of
// its visible part. Each of these waits has the full ms for itself, so a failure can take several
// times as long.
bool App::click(const Match& wanted, int ms)
{
    const Match match = wanted.enabled();
    if (!findAnywhere(match))
        waitUntil([&] { return findAnywhere(match).has_value(); }, ms);
    if (!reveal(match, ms))
        return false;
    // A page that slides in moves its controls: click once the element has stood still for a while
    // and over several looks (a loaded machine draws an animation's frames far apart, and one look at
    // the tree can take longer than the whole animation).
    std::optional<Element> e;
    QRect last;
    QElapsedTimer still;
    int sameLooks = 0;
    waitUntil(
        [&] {
            e = find(match);
            if (!e || !e->enabled) {
                last = QRect();
                return false;
            }
            // A new position starts the count over. For an element at rest the looks fall at about
            // 0, 50, 150 and 350 ms: the third already has two equal looks but only 150 ms, so the
            // click follows the fourth.
            if (e->rect != last) {
                last = e->rect;
                still.start();
                sameLooks = 0;
                return false;
            }
            return ++sameLooks >= 2 && still.elapsed() >= 300;
        },
        ms);
    // Only an element missing at the last look makes this fail. One that has not come to rest in
    // time is still clicked, at the place where it was last seen.
    if (!e)
        return false;
    const std::vector<Element> all = elements();
    QRect visible = e->rect.intersected(QRect(QPoint(0, 0), desktop_.screenSize()));
    for (const Element& candidate : all) {
        // The parent index in e belongs to an earlier list, so the element is looked up again in
        // the new one by rectangle, role and name. Its ancestors there show which part is cut off:
        // a button from 100 to 140 that is cut at 120 is clicked near 110. Without a match the
        // part on the screen is used.
        if (candidate.rect == e->rect && candidate.role == e->role && candidate.name == e->name) {
            visible = visibleArea(all, candidate, QRect(QPoint(0, 0), desktop_.screenSize())).intersected(e->rect);
            break;
        }
    }
    desktop_.click(visible.center());
    return true;
}

// Clicks before it asks whether done holds, up to four times, with 5 seconds after each click for
// the effect to show. That covers a click that came too early to be taken, but the control must
// bear being clicked more than once.
bool App::clickUntil(const Match& match, const std::function<bool()>& done, int ms)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!click(match, ms))
            return false;
        if (waitUntil(done, 5000))
            return true;
    }
    return false;
}

// The state is read from a new look at the tree each time; a box that is out of view for a moment
// counts as not checked yet.
bool App::check(const Match& match, int ms)
{
    return clickUntil(
        match,
        [&] {
            const auto shown = find(match);
            return shown && shown->checked;
        },
        ms);
}

bool App::typeInto(const Match& field, const QString& text, int ms)
{
    // A field shown while its page still opens takes no click yet: the keys would go elsewhere.
    if (!click(field.enabled(), ms))
        return false;
    // The click gave the field the focus; selecting its whole content makes the first typed
    // character replace it. With an empty text nothing is typed, and the old content stays,
    // selected.
    desktop_.key(QStringLiteral("ctrl+a"));
    desktop_.type(text);
    return true;
}

} // namespace tessary::e2e
