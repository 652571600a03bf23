/*
 * Reduces what is known about the connection, session and turn to one display state. The resolve
 * function picks the phase first; a phase other than active gets a fixed label and returns early.
 * Only an active turn has its activities scanned for a label, kind and reaction. Nothing is kept
 * between calls, so the result depends on the inputs alone.
 */
#include "TessaryCore/conversation/QuibbActivityState.h"

namespace tessary {

std::optional<QuibbActivityKind> quibbActivityKind(QStringView rawValue)
{
    return json::enumFromString<QuibbActivityKind>(rawValue);
}

std::optional<QuibbActivityLifecycle> quibbActivityLifecycle(QStringView rawValue)
{
    return json::enumFromString<QuibbActivityLifecycle>(rawValue);
}

QString rawValue(QuibbActivityKind kind)
{
    return QString::fromLatin1(json::enumToString(kind));
}

QString rawValue(QuibbActivityLifecycle lifecycle)
{
    return QString::fromLatin1(json::enumToString(lifecycle));
}

QuibbAvatarReaction reaction(QuibbActivityKind kind)
{
    switch (kind) {
    case QuibbActivityKind::searching: return QuibbAvatarReaction::scan;
    case QuibbActivityKind::reading: return QuibbAvatarReaction::read;
    case QuibbActivityKind::writing: return QuibbAvatarReaction::write;
    case QuibbActivityKind::browsing: return QuibbAvatarReaction::browse;
    case QuibbActivityKind::downloading: return QuibbAvatarReaction::download;
    case QuibbActivityKind::calling: return QuibbAvatarReaction::call;
    case QuibbActivityKind::working: return QuibbAvatarReaction::breathe;
    }
    // Reached only by a value outside the enumerators; it gives the same reaction as plain work.
    return QuibbAvatarReaction::breathe;
}

namespace {

QuibbActivityLifecycle phase(const QuibbActivityState::Inputs& in)
{
    if (in.connected && !in.interrupted && !in.sessionFailed) {
        // Order decides when several flags are set: a turn that is both cancelling and failed
        // shows stopping.
        if (in.cancelling)
            return QuibbActivityLifecycle::stopping;
        if (in.failed)
            return QuibbActivityLifecycle::failed;
        return in.busy ? QuibbActivityLifecycle::active : QuibbActivityLifecycle::idle;
    }
    // Here the link is down or interrupted, or the session failed. Session failure outranks both,
    // and the turn's own flags are not consulted. With neither a session failure nor an
    // interruption, the link has simply not come up yet.
    if (in.sessionFailed)
        return QuibbActivityLifecycle::failed;
    return in.interrupted ? QuibbActivityLifecycle::reconnecting : QuibbActivityLifecycle::connecting;
}

QString fixedLabel(QuibbActivityLifecycle lifecycle)
{
    switch (lifecycle) {
    case QuibbActivityLifecycle::connecting: return QStringLiteral("Connecting\u2026");
    case QuibbActivityLifecycle::reconnecting: return QStringLiteral("Reconnecting\u2026");
    case QuibbActivityLifecycle::stopping: return QStringLiteral("Stopping\u2026");
    case QuibbActivityLifecycle::failed: return QStringLiteral("Couldn\u2019t finish");
    case QuibbActivityLifecycle::idle:
    case QuibbActivityLifecycle::active: break;
    }
    // An empty label for idle, which hides the status; resolve does not ask for the active phase.
    return {};
}

} // namespace

QuibbActivityState QuibbActivityState::resolve(const Inputs& in)
{
    QuibbActivityState state;
    state.lifecycle = phase(in);
    state.busy = in.connected && in.busy && !in.failed && !in.sessionFailed && !in.cancelling;
    state.sessionID = in.sessionID;
    state.turnID = in.turnID;

    // These states leave `kind` unset, so an absent kind means that no turn is being shown as
    // active.
    if (state.lifecycle != QuibbActivityLifecycle::active) {
        state.label = fixedLabel(state.lifecycle);
        state.reaction =
            state.lifecycle == QuibbActivityLifecycle::idle ? QuibbAvatarReaction::blink : QuibbAvatarReaction::still;
        return state;
    }

    // Set once any step of this turn, finished or not, had a known kind other than working.
    bool specificKind = false;
    const ConversationActivity* running = nullptr;
    const ConversationActivity* last = nullptr;
    if (in.turnID) {
        for (const ConversationActivity& activity : in.actions) {
            if (activity.turnID != *in.turnID)
                continue;
            if (activity.kind) {
                const auto kind = quibbActivityKind(*activity.kind);
                specificKind = specificKind || (kind && *kind != QuibbActivityKind::working);
            }
            // Later matches overwrite earlier ones, so both pointers end on the last match in list
            // order. They point into `in.actions` and must not outlive this call.
            if (!activity.isTerminal())
                running = &activity;
            last = &activity;
        }
    }

    // A running step without a kind compares unequal to "working", so it keeps its own label even
    // once the final reply has begun.
    const bool finishing = in.finalReply && (!running || running->kind == u"working");
    QuibbActivityKind kind = QuibbActivityKind::working;
    if (running && running->kind)
        kind = quibbActivityKind(*running->kind).value_or(QuibbActivityKind::working);

    // The first match wins. For example, with `starting` set and only a "working" step running,
    // the label is "Starting up…"; once a "reading" step appears, that step's label takes over.
    if (in.starting && !specificKind) {
        state.label = QStringLiteral("Starting up\u2026");
    } else if (finishing) {
        state.label = QStringLiteral("Finishing up\u2026");
    } else if (running) {
        state.label = running->label;
        // Avoids a doubled ellipsis: "Reading mail" gains one, "Reading mail…" stays as it is.
        if (!state.label.endsWith(QChar(0x2026)))
            state.label += QChar(0x2026);
    } else if (in.progress == ConversationProgress::sending) {
        state.label = QStringLiteral("Sending\u2026");
    } else if (last && last->status == u"completed" && last->summary) {
        state.label = *last->summary;
    } else {
        state.label = QStringLiteral("Working\u2026");
    }

    state.kind = kind;
    // The namespace is spelled out because the static member function sees the `reaction` field
    // first, which hides the free function.
    state.reaction = finishing ? QuibbAvatarReaction::tidy : tessary::reaction(kind);
    return state;
}

} // namespace tessary
