/*
 * Holds the companion's state and derives from it the status text and the figure's motion at a
 * given instant. Changes after construction go through edit, which signals only when something
 * really differs, so views can redraw on each signal. Motion is computed from stored instants and
 * the time passed in, with no timer or progress kept here. Asking twice for the same instant in
 * the same state therefore gives the same pose.
 */
#include "QuibbCompanion/presentation/FennickPresentation.h"

#include <cmath>
#include <numbers>

namespace tessary {

namespace {

double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    // An unset instant gives -1. motion clamps that to 0 for the last interaction and ignores it
    // for the tap.
    return from.isValid() && to.isValid() ? double(from.msecsTo(to)) / 1000.0 : -1;
}

} // namespace

FennickPresentation::FennickPresentation(Clock& clock, bool reduceMotion, QObject* parent)
    : QObject(parent), clock_(clock)
{
    state_.lastInteraction = clock_.now();
    state_.reduceMotion = reduceMotion;
}

void FennickPresentation::edit(const std::function<void(State&)>& change)
{
    // The change works on a copy, so the old state remains for the comparison. The new state is
    // stored before the signal, and receivers read it from the model.
    State next = state_;
    change(next);
    if (next == state_)
        return;
    state_ = std::move(next);
    emit changed();
}

void FennickPresentation::touch()
{
    const QDateTime now = clock_.now();
    edit([&](State& s) { s.lastInteraction = now; });
}

void FennickPresentation::setReduceMotion(bool reduce)
{
    edit([&](State& s) { s.reduceMotion = reduce; });
}

void FennickPresentation::apply(const FennickLineProtocol::CompanionState& update)
{
    const QDateTime now = clock_.now();
    edit([&](State& s) {
        // A reaction name that is not known falls back to blinking.
        s.reaction = quibbAvatarReaction(update.reaction).value_or(QuibbAvatarReaction::blink);
        // Compared before the assignments below overwrite the old values. Only these two count as
        // activity; a new label or colour does not put off the next wave.
        if (update.lifecycle != s.lifecycle || update.completed != s.completed)
            s.lastInteraction = now;
        s.lifecycle = update.lifecycle;
        s.label = update.label;
        s.name = update.name;
        s.completed = update.completed;
        // Text that cannot be read as a colour leaves the previous one in place.
        if (const auto color = colorFromText(update.color))
            s.color = *color;
    });
}

QString FennickPresentation::status() const
{
    // The first match wins, so what the user is doing with the panel hides the finished state, and
    // a label hides the hover hint.
    if (state_.dropTarget)
        return QStringLiteral("Drop to add to chat");
    if (state_.dragging)
        return QStringLiteral("A little to the left\u2026");
    if (state_.completed)
        return QStringLiteral("Ready for you");
    if (!state_.label.isEmpty())
        return state_.label;
    if (state_.hovering)
        return QStringLiteral("Open ") + state_.name;
    return QString();
}

FennickPresentation::Motion FennickPresentation::motion(const QDateTime& now) const
{
    using std::numbers::pi;
    const State& s = state_;
    Motion m;
    const double since = std::max(0.0, secondsBetween(s.lastInteraction, now));
    // The wave first comes 45 s after the last interaction, then every 60 s, and lasts 3.6 s. At
    // 45.9 s the phase is 0.9 and the wave is full on side -1; at 47.7 s it is 2.7 and full on
    // side 1. The square keeps both swings positive. Before 45 s the phase is negative, which the
    // check on since rules out.
    const double phase = std::fmod(since - 45, 60);
    if (idle() && since >= 45 && phase < 3.6 && !s.hovering && !s.dragging && !s.dropTarget && !s.reduceMotion) {
        const double sine = std::sin(pi * phase / 1.8);
        m.wave = sine * sine;
    }
    m.side = phase < 1.8 ? -1 : 1;
    // One breath takes 5.6 s and changes the scale by at most 0.018 either way, starting from 0 at
    // the last interaction.
    if (idle() && !s.reduceMotion)
        m.breath = 0.018 * std::sin(pi * since / 2.8);
    const double tapped = secondsBetween(s.tappedAt, now);
    // Half a sine that fades: 0.2 s after the tap it is 1 times exp(-0.6), about 0.55, and it is
    // back to 0 at 0.4 s.
    if (!s.reduceMotion && s.tappedAt.isValid() && tapped >= 0 && tapped < 0.4)
        m.bounce = std::sin(pi * tapped / 0.4) * std::exp(-3 * tapped);
    if (s.pressed && !s.reduceMotion)
        m.squash = 0.04;
    return m;
}

// Reads hexadecimal digits after dropping # signs at both ends and one leading plus. The low 24
// bits are the colour and a higher byte is ignored: FF336699 gives red 51, green 102 and blue 153.
std::optional<QColor> FennickPresentation::colorFromText(const QString& text)
{
    QStringView digits(text);
    while (digits.startsWith(u'#'))
        digits = digits.sliced(1);
    while (digits.endsWith(u'#'))
        digits = digits.chopped(1);
    if (digits.isEmpty())
        return std::nullopt;
    if (digits.startsWith(u'+'))
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : digits) {
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + quint64(digit);
        // Checked at each digit, so the value is at most 32 bits before it is multiplied by 16 and
        // cannot overflow. Leading zeros do no harm.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

} // namespace tessary
