#pragma once

#include "QuibbDictation/insertion/DesktopInsertionBackends.h"
#include "QuibbDictation/insertion/FocusedInsertion.h"
#include "QuibbDictation/recording/TakeRecorder.h"
#include "QuibbDictation/shortcut/GlobalShortcut.h"

#include "TessaryCore/dictation/DictationChannel.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <functional>

namespace tessary::test {

// A focused field of another program, as the accessibility bus would report it.
class FakeAccessibility : public AccessibilityBackend {
public:
    bool trusted() override { return isTrusted; }
    std::optional<AccessibleFocus> focus() override { return focused; }
    std::optional<AccessibleFocus> lastFocus() override { return last; }
    // The field reads whether it has the focus or not.
    std::optional<DictationInsertionPolicy::Range> selection(const AccessibleFocus& e) override
    {
        return known(e) ? range : std::nullopt;
    }
    std::optional<QString> text(const AccessibleFocus& e) override { return known(e) ? value : std::nullopt; }
    bool known(const AccessibleFocus& e) const { return (focused && *focused == e) || (last && *last == e); }

    bool editable(const AccessibleFocus& e) override { return editableText && focused && *focused == e; }
    bool replace(const AccessibleFocus& e, DictationInsertionPolicy::Range r, const QString& text) override
    {
        ++replacements;
        if (!acceptsText || !focused || !(*focused == e) || !value)
            return false;
        value = DictationInsertionPolicy::expectedValue(*value, r, text);
        return true;
    }

    bool isTrusted = true;
    bool editableText = false;
    bool acceptsText = true;
    int replacements = 0;
    std::optional<AccessibleFocus> focused = AccessibleFocus{":1.5", "/org/a11y/atspi/accessible/7", 4242, false};
    std::optional<AccessibleFocus> last; // the element focused last; unset: none known
    std::optional<DictationInsertionPolicy::Range> range = DictationInsertionPolicy::Range{5, 0};
    std::optional<QString> value = QStringLiteral("Hello");
};

// The real clipboard, with the paste keystroke acted out on the fake field.
class FakePaste : public QtPaste {
public:
    explicit FakePaste(std::shared_ptr<FakeAccessibility> field) : field_(std::move(field)) { }
    void control(bool down) override { controlDown = down; }
    void shift(bool down) override { shiftDown = down; }
    bool canPress() const override { return keys; }
    void v(bool down) override
    {
        if (!down || !controlDown)
            return;
        ++pastes;
        pastedWithShift = shiftDown;
        if (onPaste)
            onPaste();
        else if (pasteLands && field_->value && field_->range)
            field_->value = DictationInsertionPolicy::expectedValue(*field_->value, *field_->range, clipboardText());
    }
    static QString clipboardText();

    bool controlDown = false;
    bool shiftDown = false;
    bool pastedWithShift = false;
    bool pasteLands = true;
    bool keys = true; // false: no paste keys, as under Wayland
    int pastes = 0;
    std::function<void()> onPaste;

private:
    std::shared_ptr<FakeAccessibility> field_;
};

// The desktop's keyboard typing into the fake field, over its selection.
class FakeTyping : public TypingBackend {
public:
    explicit FakeTyping(std::shared_ptr<FakeAccessibility> field) : field_(std::move(field)) { }
    bool available() override { return offered; }
    QCoro::Task<bool> type(QString text) override
    {
        typed << text;
        if (accepts && field_->value && field_->range)
            field_->value = DictationInsertionPolicy::expectedValue(*field_->value, *field_->range, text);
        co_return accepts;
    }

    bool offered = true;
    bool accepts = true;
    QStringList typed;

private:
    std::shared_ptr<FakeAccessibility> field_;
};

// Watches keys for the shortcut by being fed them.
class FakeKeyboard : public KeyboardHook {
public:
    bool start(std::function<void(const ShortcutKeyEvent&)> handler) override
    {
        if (!available)
            return false;
        handler_ = std::move(handler);
        running_ = true;
        return true;
    }
    void stop() override { running_ = false; }
    bool running() const override { return running_; }
    void take(bool, bool) override { }
    std::optional<qint64> focusOwner() override { return owner; }
    void feed(const ShortcutKeyEvent& event)
    {
        if (running_)
            handler_(event);
    }

    bool available = true;
    std::optional<qint64> owner; // the process the display server gives the keyboard's focus to

private:
    std::function<void(const ShortcutKeyEvent&)> handler_;
    bool running_ = false;
};

// Records by writing a fixed payload into the take's file.
class FakeRecorder : public TakeRecorder {
public:
    explicit FakeRecorder(QByteArray payload, bool starts = true) : payload_(std::move(payload)), starts_(starts) { }
    bool microphoneAvailable() override { return true; }
    QCoro::Task<bool> start(QString path) override
    {
        path_ = path;
        co_return starts_;
    }
    QCoro::Task<> finish() override
    {
        QFile file(path_);
        if (file.open(QIODevice::WriteOnly))
            file.write(payload_);
        co_return;
    }
    void cancel() override { }
    double level() const override { return 0.5; }
    bool failed() const override { return false; }

private:
    QByteArray payload_;
    bool starts_;
    QString path_;
};

// The application's end of the helper's channel, played by the test program: every take may begin,
// every transcript is " hello from Quibb"; it notes the metrics and the last permissions it was told.
struct AppEnd {
    explicit AppEnd(const QString& path, QObject* owner)
    {
        auto* socket = new QLocalSocket;
        socket->connectToServer(path);
        channel = new DictationChannel(socket, QCoreApplication::applicationFilePath(), owner);
        channel->receive = [this](const DictationMessage& m, DictationChannel::Reply reply) {
            DictationMessage answer;
            if (m.operation == DictationMessage::Operation::begin) {
                ++begins;
                answer.allowed = true;
            }
            if (m.operation == DictationMessage::Operation::transcribe)
                answer.text = QStringLiteral(" hello from Quibb");
            if (m.metric)
                metrics << dictationMetricName(*m.metric);
            if (m.permissions)
                snapshot = m.permissions;
            reply(answer);
        };
    }
    DictationChannel* channel;
    QStringList metrics;
    int begins = 0;
    std::optional<DictationPermissionSnapshot> snapshot;
};

// The interpreter behind `python3` itself, not a launcher script that starts it; empty without one.
inline QString realPython()
{
    QProcess where;
    where.start(QStringLiteral("python3"),
                {QStringLiteral("-c"), QStringLiteral("import os;print(os.path.realpath('/proc/self/exe'))")});
    if (!where.waitForFinished(10'000) || where.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(where.readAllStandardOutput()).trimmed();
}

// Another program (`python`) sends `operation` to the helper at `socket` as `quibb-dictation --toggle`
// would: what it printed, "answered <the reply's bytes in hex>", once the helper answered.
inline QByteArray askAsAnotherProgram(const QString& python, const QString& socket,
                                      DictationMessage::Operation operation)
{
    DictationFrame frame;
    frame.serial = 1;
    frame.message.operation = operation;
    QProcess client;
    client.start(python, {QStringLiteral("-c"),
                          QStringLiteral("import socket,sys\ns=socket.socket(socket.AF_UNIX)\ns.connect(sys.argv[1])\n"
                                         "s.sendall(bytes.fromhex(sys.argv[2]))\nn=int.from_bytes(s.recv(4),'big')\n"
                                         "b=b''\nwhile len(b)<n:\n  c=s.recv(n-len(b))\n  if not c: break\n  b+=c\n"
                                         "print('answered', b.hex(), flush=True)\n"),
                          socket, QString::fromLatin1(frame.toBytes().toHex())});
    // The helper may be this very process: its events go on while we wait.
    QByteArray said;
    waitUntil(
        [&] {
            said += client.readAllStandardOutput();
            return said.contains('\n');
        },
        10'000);
    client.waitForFinished(10'000);
    return said;
}

} // namespace tessary::test
