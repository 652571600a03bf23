#pragma once

#include "Tessary/ui/miniapp/NativeMiniAppSession.h"

#include <QPointer>

#include <optional>

namespace tessary {

// The kinds of value a session-bound presentation holds, and which value of each means "nothing shown".
template <typename T>
struct NativeMiniAppPresentationValue;

template <>
struct NativeMiniAppPresentationValue<bool> {
    static bool dismissed() { return false; }
    static bool isDismissed(bool value) { return !value; }
};

template <typename U>
struct NativeMiniAppPresentationValue<std::optional<U>> {
    static std::optional<U> dismissed() { return std::nullopt; }
    static bool isDismissed(const std::optional<U>& value) { return !value; }
};

// The stored value behind a screen's sheet, alert or pop-up, bound to the mini-app session the
// screen sits in: while the session is hidden it reads as dismissed and refuses to be raised, so
// nothing pops up over a screen that is not on screen. Hiding changes nothing stored: presented
// again, it reads as stored. Outside a session it is plain stored state. Main thread only.
template <typename T>
class NativeMiniAppPresentation {
    using Rule = NativeMiniAppPresentationValue<T>;

public:
    // `owner` is the widget (or any object under the session's modal) the presentation belongs to;
    // its session is looked up on every access, so it may be placed after the presentation is made.
    explicit NativeMiniAppPresentation(const QObject* owner, T initial = Rule::dismissed())
        : owner_(owner), value_(std::move(initial))
    {
    }

    NativeMiniAppSession* session() const { return owner_ ? NativeMiniAppSession::of(owner_) : nullptr; }

    T value() const
    {
        const NativeMiniAppSession* s = session();
        if (s && !s->isPresented())
            return Rule::dismissed();
        return value_;
    }

    // Stores the value unless it would raise something while the session is hidden; says whether it did.
    bool set(T value)
    {
        const NativeMiniAppSession* s = session();
        if (s && !s->isPresented() && !Rule::isDismissed(value))
            return false;
        value_ = std::move(value);
        return true;
    }

private:
    QPointer<const QObject> owner_;
    T value_;
};

} // namespace tessary
