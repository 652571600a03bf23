#pragma once

#include "QuibbDictation/insertion/DesktopInsertionBackends.h"
#include "QuibbDictation/insertion/FocusedInsertion.h"
#include "QuibbDictation/recording/TakeRecorder.h"
#include "QuibbDictation/shortcut/GlobalShortcut.h"

#include <QFile>

#include <functional>

namespace tessary::test {

// A focused field of another program, as the accessibility bus would report it.
class FakeAccessibility : public AccessibilityBackend {
public:
    bool trusted() override { return isTrusted; }
    std::optional<AccessibleFocus> focus() override { return focused; }
    std::optional<DictationInsertionPolicy::Range> selection(const AccessibleFocus& e) override
    {
        return focused && *focused == e ? range : std::nullopt;
    }
    std::optional<QString> text(const AccessibleFocus& e) override
    {
        return focused && *focused == e ? value : std::nullopt;
    }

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
    std::optional<DictationInsertionPolicy::Range> range = DictationInsertionPolicy::Range{5, 0};
    std::optional<QString> value = QStringLiteral("Hello");
};

// The real clipboard, with the paste keystroke acted out on the fake field.
class FakePaste : public QtPaste {
public:
    explicit FakePaste(std::shared_ptr<FakeAccessibility> field) : m_field(std::move(field)) {}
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
        else if (pasteLands && m_field->value && m_field->range)
            m_field->value = DictationInsertionPolicy::expectedValue(*m_field->value, *m_field->range, clipboardText());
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
    std::shared_ptr<FakeAccessibility> m_field;
};

// The desktop's keyboard typing into the fake field, over its selection.
class FakeTyping : public TypingBackend {
public:
    explicit FakeTyping(std::shared_ptr<FakeAccessibility> field) : m_field(std::move(field)) {}
    bool available() override { return offered; }
    QCoro::Task<bool> type(QString text) override
    {
        typed << text;
        if (accepts && m_field->value && m_field->range)
            m_field->value = DictationInsertionPolicy::expectedValue(*m_field->value, *m_field->range, text);
        co_return accepts;
    }

    bool offered = true;
    bool accepts = true;
    QStringList typed;

private:
    std::shared_ptr<FakeAccessibility> m_field;
};

// Watches keys for the shortcut by being fed them.
class FakeKeyboard : public KeyboardHook {
public:
    bool start(std::function<void(const ShortcutKeyEvent&)> handler) override
    {
        if (!available)
            return false;
        m_handler = std::move(handler);
        m_running = true;
        return true;
    }
    void stop() override { m_running = false; }
    bool running() const override { return m_running; }
    void take(bool, bool) override {}
    void feed(const ShortcutKeyEvent& event)
    {
        if (m_running)
            m_handler(event);
    }

    bool available = true;

private:
    std::function<void(const ShortcutKeyEvent&)> m_handler;
    bool m_running = false;
};

// Records by writing a fixed payload into the take's file.
class FakeRecorder : public TakeRecorder {
public:
    explicit FakeRecorder(QByteArray payload, bool starts = true) : m_payload(std::move(payload)), m_starts(starts) {}
    bool microphoneAvailable() override { return true; }
    QCoro::Task<bool> start(QString path) override
    {
        m_path = path;
        co_return m_starts;
    }
    QCoro::Task<> finish() override
    {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(m_payload);
        co_return;
    }
    void cancel() override {}
    double level() const override { return 0.5; }
    bool failed() const override { return false; }

private:
    QByteArray m_payload;
    bool m_starts;
    QString m_path;
};

} // namespace tessary::test
