// The vault's copy on a real X server, beside another program that takes CLIPBOARD and never answers
// a request for it, and a clipboard manager that saves what an ending program still owns. Three programs:
// this test (the server's view, and the clipboard manager), the application's end (a pasteboard on the
// xcb platform with a clock moved by hand) and the other program (plain Xlib); the last two are this same
// binary in another role.
#include "Tessary/platform/SensitivePasteboard.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/support/Wait.h"
#include "tests/support/XvfbDisplay.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

// Last: Xlib's macros (None, Bool, Status) would rewrite the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tessary::test {
namespace {

QString role()
{
    return qEnvironmentVariable("TESSARY_PASTEBOARD_ROLE");
}

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// ---- the application's end: the vault's pasteboard; answers each command with a line ----

TEST(SensitivePasteboardX11, ApplicationRole)
{
    if (role() != u"application")
        GTEST_SKIP() << "a role of the X11 test";
    ManualClock clock;
    SensitivePasteboard secrets(Pasteboard::system(), clock);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256] = {};
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        for (const QString& command : QString::fromUtf8(buffer, int(n)).split(u'\n', Qt::SkipEmptyParts)) {
            if (command == u"copy")
                secrets.copy(QStringLiteral("s3cret"), 60);
            else if (command == u"expire")
                clock.advance(std::chrono::seconds(60));
            say(command + QStringLiteral(" owns=") + QString::number(QGuiApplication::clipboard()->ownsClipboard()));
            if (command == u"quit")
                QCoreApplication::quit();
        }
    });
    // Ends as the application does: its event loop returns, then the process ends and its clipboard goes.
    QCoreApplication::exec();
}

// ---- the other program: owns PRIMARY, takes CLIPBOARD when told, and never answers a request ----

TEST(SensitivePasteboardX11, OtherProgramRole)
{
    if (role() != u"other")
        GTEST_SKIP() << "a role of the X11 test";
    const std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(nullptr), XCloseDisplay);
    Display* display = connection.get();
    ASSERT_TRUE(display);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    XSelectInput(display, window, PropertyChangeMask);
    // The server's time, from the change of a property of our own.
    const auto serverTime = [&] {
        XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>("o"), 1);
        XEvent event;
        XWindowEvent(display, window, PropertyChangeMask, &event);
        return event.xproperty.time;
    };
    XSetSelectionOwner(display, XA_PRIMARY, window, CurrentTime);
    XSync(display, False);
    say(QStringLiteral("window=%1").arg(window));
    int requests = 0;
    for (std::string command; std::getline(std::cin, command) && command != "quit";) {
        if (command == "take") {
            // A copy in the millisecond of the application's own would be older than it to the application, as
            // X11 times go, and so not heard of: the server's clock first moves past the application's copy.
            const Time told = serverTime();
            while (serverTime() <= told) { }
            XSetSelectionOwner(display, clipboard, window, CurrentTime);
            XSync(display, False);
        }
        // Read what arrived, answer none of it.
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            requests += event.type == SelectionRequest;
        }
        say(QStringLiteral("%1 requests=%2").arg(QString::fromStdString(command)).arg(requests));
    }
}

// ---- this test: the server, both programs, and what the server says owns each selection ----

// A clipboard manager as desktops run one: asked at a program's end to save the clipboard (SAVE_TARGETS),
// it takes the text from that program and would serve it from then on.
class ClipboardManager {
public:
    explicit ClipboardManager(Display* display)
        : display_(display), window_(XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)),
          manager_(XInternAtom(display, "CLIPBOARD_MANAGER", False)),
          saveTargets_(XInternAtom(display, "SAVE_TARGETS", False)),
          clipboard_(XInternAtom(display, "CLIPBOARD", False)), text_(XInternAtom(display, "UTF8_STRING", False)),
          property_(XInternAtom(display, "TESSARY_SAVED", False))
    {
        XSetSelectionOwner(display_, manager_, window_, CurrentTime);
        XSync(display_, False);
    }
    ~ClipboardManager() { XDestroyWindow(display_, window_); }

    Window window() const { return window_; }
    // Answers what has arrived.
    void serve()
    {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                if (request.selection == manager_ && request.target == saveTargets_ && !saving_) {
                    ++saveRequests;
                    saving_ = request;
                    XConvertSelection(display_, clipboard_, text_, property_, window_, CurrentTime);
                } else {
                    answer(request, None);
                }
            } else if (event.type == SelectionNotify && event.xselection.requestor == window_) {
                if (event.xselection.property != None)
                    saved += take();
                if (saving_)
                    answer(*saving_, saving_->property);
                saving_.reset();
            }
        }
        XFlush(display_);
    }

    int saveRequests = 0;
    QString saved;

private:
    QString take()
    {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        QString out;
        if (XGetWindowProperty(display_, window_, property_, 0, 1024, True, AnyPropertyType, &type, &format, &items,
                               &after, &data)
                == Success
            && data && format == 8)
            out = QString::fromUtf8(reinterpret_cast<const char*>(data), int(items));
        if (data)
            XFree(data);
        return out;
    }
    void answer(const XSelectionRequestEvent& request, Atom property)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display_;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = property;
        reply.xselection.time = request.time;
        XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    }

    Display* display_;
    Window window_;
    Atom manager_, saveTargets_, clipboard_, text_, property_;
    std::optional<XSelectionRequestEvent> saving_;
};

class Program {
public:
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.write("quit\n");
            process.closeWriteChannel();
            if (!process.waitForFinished(10'000))
                process.kill();
            process.waitForFinished(10'000);
        }
    }
    void start(const QString& roleName, const QString& display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSARY_PASTEBOARD_ROLE"), roleName);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // libxcb's own reads past a string's end trip the sanitizer's strndup check; not our code.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":intercept_strndup=0"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=SensitivePasteboardX11.")
                       + (roleName == u"application" ? "ApplicationRole" : "OtherProgramRole")});
    }
    // Sends a command and waits for its answer line, which it returns (empty when none came).
    QString ask(const QByteArray& command)
    {
        process.write(command + '\n');
        return answer(QString::fromLatin1(command));
    }
    QString answer(const QString& start)
    {
        QString found;
        waitUntil(
            [&] {
                output += QString::fromUtf8(process.readAllStandardOutput());
                for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts))
                    if (line.startsWith(start))
                        found = line;
                return !found.isEmpty() || process.state() == QProcess::NotRunning;
            },
            120'000);
        output.clear();
        return found;
    }

    QProcess process;
    QString output;
};

// The test's X server and its connection to it, which ends before the server does.
class Screen {
public:
    ~Screen() { stop(); }
    bool start()
    {
        name = server_.start(QSize(640, 480));
        if (name)
            connection_.reset(XOpenDisplay(name->toLocal8Bit().constData()));
        return connection_ != nullptr;
    }
    Display* display() const { return connection_.get(); }
    Window owner(Atom selection) const { return XGetSelectionOwner(display(), selection); }
    // Whether the server ended and took its socket and its lock with it.
    bool stop()
    {
        connection_.reset();
        return server_.stop();
    }

    std::optional<QString> name;

private:
    XvfbServer server_;
    std::unique_ptr<Display, int (*)(Display*)> connection_{nullptr, XCloseDisplay};
};

TEST(SensitivePasteboardX11, TheExpiryNeverAsksAnotherProgramAndLeavesItsCopy)
{
    if (!role().isEmpty())
        GTEST_SKIP();
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "needs Xvfb";
    Screen screen;
    ASSERT_TRUE(screen.start());
    const Atom clipboard = XInternAtom(screen.display(), "CLIPBOARD", False);
    const auto owner = [&](Atom selection) { return screen.owner(selection); };
    const QString name = *screen.name;
    {
        Program other;
        other.start(QStringLiteral("other"), name);
        const QString window = other.answer(QStringLiteral("window="));
        ASSERT_FALSE(window.isEmpty()) << other.process.readAllStandardError().toStdString();
        const Window otherWindow = window.mid(7).toULong();
        Program application;
        application.start(QStringLiteral("application"), name);

        // Ours at the end of its while: removed. PRIMARY stays the other program's.
        ASSERT_EQ(application.ask("copy"), QStringLiteral("copy owns=1"))
            << application.process.readAllStandardError().toStdString();
        EXPECT_NE(owner(clipboard), 0u);
        EXPECT_EQ(application.ask("expire"), QStringLiteral("expire owns=0"));
        EXPECT_EQ(owner(clipboard), 0u) << "the secret is off the clipboard";
        EXPECT_EQ(owner(XA_PRIMARY), otherWindow);

        // Copied again, then the other program copies and the application hears of it: the expiry asks the other
        // program nothing and leaves its copy there.
        ASSERT_EQ(application.ask("copy"), QStringLiteral("copy owns=1"));
        ASSERT_EQ(other.ask("take"), QStringLiteral("take requests=0"));
        ASSERT_EQ(owner(clipboard), otherWindow);
        ASSERT_TRUE(waitUntil([&] { return application.ask("report") == u"report owns=0"; }, 120'000))
            << application.process.readAllStandardError().toStdString();
        EXPECT_EQ(application.ask("expire"), QStringLiteral("expire owns=0"));
        EXPECT_EQ(other.ask("count"), QStringLiteral("count requests=0"))
            << "the application waited on the other program for the clipboard's contents";
        EXPECT_EQ(owner(clipboard), otherWindow);
        EXPECT_EQ(owner(XA_PRIMARY), otherWindow);
    }
    // Its programs gone, the server ends and takes its socket and lock with it.
    EXPECT_TRUE(screen.stop()) << "the X server left its socket or its lock in /tmp";
}

TEST(SensitivePasteboardX11, QuittingTakesTheSecretOffBeforeTheClipboardManagerIsHandedIt)
{
    if (!role().isEmpty())
        GTEST_SKIP();
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "needs Xvfb";
    Screen screen;
    ASSERT_TRUE(screen.start());
    const Atom clipboard = XInternAtom(screen.display(), "CLIPBOARD", False);
    const auto owner = [&](Atom selection) { return screen.owner(selection); };
    const QString name = *screen.name;
    {
        ClipboardManager manager(screen.display());
        // The application ends once its clipboard is handed over, if it is: the manager answers meanwhile.
        const auto ended = [&](Program& application) {
            return waitUntil(
                [&] {
                    manager.serve();
                    return application.process.state() == QProcess::NotRunning;
                },
                120'000);
        };

        // Quit within the copy's minute: the secret is off the clipboard before the manager could save it.
        {
            Program application;
            application.start(QStringLiteral("application"), name);
            ASSERT_EQ(application.ask("copy"), QStringLiteral("copy owns=1"))
                << application.process.readAllStandardError().toStdString();
            ASSERT_NE(owner(clipboard), 0u);
            application.ask("quit");
            ASSERT_TRUE(ended(application)) << application.process.readAllStandardError().toStdString();
            EXPECT_EQ(manager.saveRequests, 0) << "the application handed the clipboard manager its copy";
            EXPECT_FALSE(manager.saved.contains(QStringLiteral("s3cret"))) << manager.saved.toStdString();
            EXPECT_EQ(owner(clipboard), 0u);
        }

        // Something copied since by another program stays its own, and the quit asks it nothing.
        {
            Program other;
            other.start(QStringLiteral("other"), name);
            const QString window = other.answer(QStringLiteral("window="));
            ASSERT_FALSE(window.isEmpty()) << other.process.readAllStandardError().toStdString();
            const Window otherWindow = window.mid(7).toULong();
            Program application;
            application.start(QStringLiteral("application"), name);
            ASSERT_EQ(application.ask("copy"), QStringLiteral("copy owns=1"));
            ASSERT_EQ(other.ask("take"), QStringLiteral("take requests=0"));
            ASSERT_TRUE(waitUntil([&] { return application.ask("report") == u"report owns=0"; }, 120'000));
            application.ask("quit");
            ASSERT_TRUE(ended(application));
            EXPECT_EQ(other.ask("count"), QStringLiteral("count requests=0"))
                << "the application waited on the other program for the clipboard's contents";
            EXPECT_EQ(owner(clipboard), otherWindow);
            EXPECT_EQ(manager.saveRequests, 0);
        }
    }
    // Its programs and the clipboard manager gone, the server ends and takes its socket and lock with it.
    EXPECT_TRUE(screen.stop()) << "the X server left its socket or its lock in /tmp";
}

} // namespace
} // namespace tessary::test
