#pragma once

// The road as a user walks it: the built application under a private X server, driven only by
// synthetic key and pointer events (XTest), read back from outside through its accessibility
// tree (AT-SPI) and the screen's pixels. Nothing here calls into the application.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary::e2e {

// One element of the application's accessibility tree as it was when looked at.
struct Element {
    QString role; // AT-SPI role name: "push button", "label", "text", "check box", "menu item", …
    QString name; // accessible name
    QString text; // the Text interface's content (fields, labels), when it has one
    QString description;
    QRect rect; // on the screen
    bool enabled = true;
    bool focused = false;
    bool checked = false;
    bool selected = false;
    int depth = 0;
    int parent = -1; // index of the parent element in the same list, -1 for a window

    // The name, else the text: what a user reads on it.
    QString shown() const { return name.isEmpty() ? text : name; }
};

// Which element a step means. Name and role compare exactly unless `contains` is set; the
// element must be showing and at least partly on the screen.
struct Match {
    QString name;
    QString role;
    bool contains = false;
    int index = 0; // the n-th of the matches in tree order
    bool enabledOnly = false; // skips disabled elements (what a modal sheet covers is disabled)

    static Match named(QString name, QString role = {}) { return {std::move(name), std::move(role)}; }
    static Match button(QString name) { return {std::move(name), QStringLiteral("push button")}; }
    static Match containing(QString part, QString role = {}) { return {std::move(part), std::move(role), true}; }
    Match enabled() const
    {
        Match m = *this;
        m.enabledOnly = true;
        return m;
    }
    Match nth(int n) const
    {
        Match m = *this;
        m.index = n;
        return m;
    }
    bool accepts(const Element& e) const;
    QString describe() const;
};

// A private desktop: an X server of the given size, a session bus with the accessibility bus
// and an unlocked throwaway keyring, a home of its own, and a browser that follows the
// stand-in's sign-in page as a person would. Ends everything it started when it goes.
class Desktop {
public:
    explicit Desktop(QSize screen = {1280, 800});
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Empty when the desktop runs; else why it could not start (the road is then skipped).
    QString start();

    QSize screenSize() const { return screen_; }
    // What every program of this desktop runs with.
    QProcessEnvironment environment() const;
    QString homePath() const;
    // The addresses the desktop's browser was asked to open, in order.
    QStringList openedLinks() const;
    // When set, the browser answers the sign-in page by clicking this link ("allow" or "deny"); else it only
    // records the address.
    void setBrowserChoice(const QString& linkID);
    // The root certificate the browser trusts beside the system's.
    void setBrowserCertificate(const QString& pemPath);

    // ---- input: XTest only ----
    void moveTo(QPoint p);
    void click(QPoint p, int button = 1);
    void doubleClick(QPoint p);
    void press(QPoint p, int button = 1);
    void release(QPoint p, int button = 1);
    // Presses, moves in steps and releases.
    void drag(QPoint from, QPoint to);
    // Wheel clicks at the point: negative up, positive down.
    void scroll(QPoint p, int clicks);
    // Types printable ASCII text key by key.
    void type(const QString& text);
    // One key with its modifiers: "Return", "Escape", "Tab", "ctrl+comma", "shift+Tab", "ctrl+a", "F5".
    void key(const QString& combo);

    // The whole screen as it is now.
    QImage screenshot() const;
    // The text the named X selection ("PRIMARY", "CLIPBOARD") holds now, as its owner answers;
    // none when nobody owns it or the owner gives no text.
    std::optional<QString> selection(const QString& name) const;

private:
    struct X;
    QSize screen_;
    QTemporaryDir dir_;
    QProcess xvfb_;
    QProcess bus_;
    QProcess keyring_;
    QString display_;
    QString busAddress_;
    std::unique_ptr<X> x_;
};

// The built application (or another program of ours) on a desktop: started with the desktop's
// environment, read through its accessibility tree.
class App {
public:
    App(Desktop& desktop, QString program, QStringList arguments = {}, QProcessEnvironment extra = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Starts it and waits for its first window in the accessibility tree; empty when it did.
    QString start(int ms = 60000);
    // Reads a program that something else started, found by its application name; empty when found.
    QString attach(const QString& applicationName, int ms = 60000);
    // Ends it as the desktop would at log-out (SIGTERM), and waits.
    void quit();
    bool running() const;
    qint64 pid() const;
    int exitCode() const;
    // What it wrote on its standard output and error so far.
    QString output();

    // Everything showing, in tree order.
    std::vector<Element> elements();
    std::optional<Element> find(const Match& match);
    // The element even when it lies outside the window (scrolled away).
    std::optional<Element> findAnywhere(const Match& match);
    // Waits for the element, running the test's own event loop (the stand-in's) meanwhile.
    std::optional<Element> waitFor(const Match& match, int ms = 60000);
    bool waitGone(const Match& match, int ms = 60000);
    bool waitUntil(const std::function<bool()>& condition, int ms = 60000);
    // Every shown text (names and texts), one a line.
    QString shownText();
    // The tree as indented text, for failure messages.
    QString dump();

    // Waits for the element (enabled ones only), scrolls it into view with the wheel over its scrolled
    // area when it lies outside, and clicks its centre; false when it never showed.
    bool click(const Match& match, int ms = 60000);
    // Clicks the element until `done` holds: a mini app or a sheet that is still opening takes no
    // clicks, and a user clicks again. False when it never showed or never took the click.
    bool clickUntil(const Match& match, const std::function<bool()>& done, int ms = 60000);
    // Clicks a check box or a segment until it reads checked.
    bool check(const Match& match, int ms = 60000);
    // Scrolls the element into view as a user would (wheel over its scrolled area); false when it
    // does not exist or could not be brought into view.
    bool reveal(const Match& match, int ms = 60000);
    // Clicks the field, selects what it holds and types the text.
    bool typeInto(const Match& field, const QString& text, int ms = 60000);

    // From now on hears, as a screen reader does, each element the application says takes the keys;
    // `heardFocus` names them in the order they came.
    void hearFocus();
    QStringList heardFocus();

    Desktop& desktop() { return desktop_; }

private:
    struct Tree;
    // Connects to the accessibility bus and finds the first application the test accepts.
    bool findOnBus(const std::function<bool(const QString& service)>& accept, int ms);
    Desktop& desktop_;
    QString program_;
    QStringList arguments_;
    QProcessEnvironment extra_;
    QProcess process_;
    QString output_;
    std::unique_ptr<Tree> tree_;
};

// Runs the test's event loop for a while: the stand-in in this process answers meanwhile.
void settle(int ms);

} // namespace tessary::e2e
