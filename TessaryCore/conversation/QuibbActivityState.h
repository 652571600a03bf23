#pragma once

#include "TessaryCore/conversation/ConversationActivity.h"
#include "TessaryCore/conversation/QuibbAvatarReaction.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace tessary {

// The kind of work of one activity step.
enum class QuibbActivityKind { searching, reading, writing, browsing, downloading, calling, working };

// The phase of the conversation as the assistant's presence shows it.
enum class QuibbActivityLifecycle { idle, active, connecting, reconnecting, stopping, failed };

// How far the latest submission has got; callers hold it as optional.
enum class ConversationProgress { sending, working };

} // namespace tessary

template <>
struct tessary::json::EnumStrings<tessary::QuibbActivityKind> {
    using K = tessary::QuibbActivityKind;
    static constexpr std::array values{std::pair{K::searching, "searching"},     std::pair{K::reading, "reading"},
                                       std::pair{K::writing, "writing"},         std::pair{K::browsing, "browsing"},
                                       std::pair{K::downloading, "downloading"}, std::pair{K::calling, "calling"},
                                       std::pair{K::working, "working"}};
};

template <>
struct tessary::json::EnumStrings<tessary::QuibbActivityLifecycle> {
    using L = tessary::QuibbActivityLifecycle;
    static constexpr std::array values{std::pair{L::idle, "idle"},
                                       std::pair{L::active, "active"},
                                       std::pair{L::connecting, "connecting"},
                                       std::pair{L::reconnecting, "reconnecting"},
                                       std::pair{L::stopping, "stopping"},
                                       std::pair{L::failed, "failed"}};
};

namespace tessary {

// Exact, case-sensitive parsing of the raw texts; anything else is no value.
std::optional<QuibbActivityKind> quibbActivityKind(QStringView rawValue);
std::optional<QuibbActivityLifecycle> quibbActivityLifecycle(QStringView rawValue);
QString rawValue(QuibbActivityKind kind);
QString rawValue(QuibbActivityLifecycle lifecycle);
QuibbAvatarReaction reaction(QuibbActivityKind kind);

// The one display state of the assistant: header text, busy flag, kind, avatar
// reaction and phase, recomputed by the caller whenever its inputs change.
struct QuibbActivityState {
    QString label;
    bool busy = false;
    std::optional<QuibbActivityKind> kind;
    QuibbAvatarReaction reaction = QuibbAvatarReaction::blink;
    QuibbActivityLifecycle lifecycle = QuibbActivityLifecycle::idle;
    std::optional<QString> sessionID;
    std::optional<QString> turnID;

    bool operator==(const QuibbActivityState&) const = default;

    // What the conversation store knows at the moment.
    struct Inputs {
        bool connected = false;
        bool interrupted = false; // the connection is being re-established
        bool busy = false; // a turn is in progress
        bool cancelling = false;
        bool failed = false; // the current turn failed
        std::optional<QString> turnID;
        std::optional<QString> sessionID;
        std::vector<ConversationActivity> actions; // every known activity, of all turns
        bool finalReply = false;
        bool sessionFailed = false;
        std::optional<ConversationProgress> progress;
        bool starting = false;
    };

    static QuibbActivityState resolve(const Inputs& inputs);
};

} // namespace tessary
