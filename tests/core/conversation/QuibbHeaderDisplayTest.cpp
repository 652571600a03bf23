/*
 * Checks how a header display turns one activity state and a reduced-motion flag into an avatar
 * reaction, a prop and a map of analytics properties. The first test pins the text names of the
 * reactions. The next two wrap an activity state in a QuibbHeaderDisplay and read the results
 * back, going through text() and flag() for the map. The display is given the time and sequence
 * number as arguments, so the expected values are fixed.
 */
#include "TessaryCore/conversation/QuibbHeaderDisplay.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace tessary;
using Key = AnalyticsPropertyKey;

namespace {

// Supplies the fields the tests don't vary: the second member true, kind reading, session s1 and
// turn t1. AnalyticsProperties expects these same values back, so a change here must be matched
// there.
QuibbActivityState state(QString label, QuibbAvatarReaction reaction, QuibbActivityLifecycle lifecycle)
{
    return QuibbActivityState{
        std::move(label),    true, QuibbActivityKind::reading, reaction, lifecycle, QStringLiteral("s1"),
        QStringLiteral("t1")};
}

// at() throws when the key is missing, which fails the test, while a value of another type comes
// back as a marker that shows up in the comparison.
QString text(const std::map<Key, AnalyticsValue>& properties, Key key)
{
    return properties.at(key).stringValue().value_or(QStringLiteral("<not text>"));
}

// A missing key or a value that isn't a bool throws here, so neither can pass for false.
bool flag(const std::map<Key, AnalyticsValue>& properties, Key key)
{
    return properties.at(key).boolValue().value();
}

} // namespace

TEST(QuibbAvatarReaction, RawValuesAndProps)
{
    struct Case {
        QuibbAvatarReaction reaction;
        const char* raw;
        const char* prop;
    };
    // blink and still share the prop "none", so a reaction can't be worked out from its prop; only
    // the raw name converts back.
    const Case cases[] = {
        {QuibbAvatarReaction::blink, "blink", "none"},        {QuibbAvatarReaction::breathe, "breathe", "laptop"},
        {QuibbAvatarReaction::scan, "scan", "binoculars"},    {QuibbAvatarReaction::read, "read", "book"},
        {QuibbAvatarReaction::write, "write", "notepad"},     {QuibbAvatarReaction::browse, "browse", "mouse"},
        {QuibbAvatarReaction::download, "download", "inbox"}, {QuibbAvatarReaction::call, "call", "handset"},
        {QuibbAvatarReaction::tidy, "tidy", "papers"},        {QuibbAvatarReaction::still, "still", "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rawValue(c.reaction), c.raw);
        EXPECT_EQ(prop(c.reaction), c.prop);
        EXPECT_EQ(quibbAvatarReaction(QString::fromUtf8(c.raw)), c.reaction);
    }
    // Parsing is exact: a capital letter or an empty text gives no reaction. "pause" is a prop the
    // display can report, not the name of a reaction.
    for (const char16_t* unknown : {u"Blink", u"", u"pause"})
        EXPECT_FALSE(quibbAvatarReaction(unknown));
}

TEST(QuibbHeaderDisplay, ReactionAndPropFollowMotionAndLifecycle)
{
    const auto reconnecting =
        state("Reconnecting\u2026", QuibbAvatarReaction::still, QuibbActivityLifecycle::reconnecting);
    const auto reading = state("Reading\u2026", QuibbAvatarReaction::read, QuibbActivityLifecycle::active);

    EXPECT_EQ((QuibbHeaderDisplay{reconnecting, false}).reaction(), QuibbAvatarReaction::still);
    // still has the prop "none" of its own, so "pause" comes from the reconnecting lifecycle. With
    // reduced motion the lifecycle no longer matters and "none" returns.
    EXPECT_EQ((QuibbHeaderDisplay{reconnecting, false}).prop(), "pause");
    EXPECT_EQ((QuibbHeaderDisplay{reconnecting, true}).prop(), "none");
    EXPECT_EQ((QuibbHeaderDisplay{reading, false}).reaction(), QuibbAvatarReaction::read);
    EXPECT_EQ((QuibbHeaderDisplay{reading, false}).prop(), "book");
    // Reduced motion replaces read with still, and the prop follows the replaced reaction: "none"
    // instead of "book".
    EXPECT_EQ((QuibbHeaderDisplay{reading, true}).reaction(), QuibbAvatarReaction::still);
    EXPECT_EQ((QuibbHeaderDisplay{reading, true}).prop(), "none");
    EXPECT_NE((QuibbHeaderDisplay{reading, true}), (QuibbHeaderDisplay{reading, false}));
}

TEST(QuibbHeaderDisplay, AnalyticsProperties)
{
    // 11:05:03.750 at two hours ahead of UTC is 09:05:03.750 UTC. The observedAt property cuts off
    // the fraction instead of rounding up to 09:05:04.
    const QDateTime now(QDate(2025, 6, 1), QTime(11, 5, 3, 750), QTimeZone(2 * 3600));
    const QuibbHeaderDisplay reduced{state("Reading\u2026", QuibbAvatarReaction::read, QuibbActivityLifecycle::active),
                                     true};
    const auto p = reduced.properties(QStringLiteral("view-1"), -3, now);
    // The 13 entries are the ones checked one by one below, so a new property needs both a new
    // count and its own check.
    EXPECT_EQ(p.size(), 13u);
    EXPECT_EQ(text(p, Key::statusLabel), "Reading\u2026");
    EXPECT_TRUE(flag(p, Key::statusVisible));
    EXPECT_TRUE(flag(p, Key::busy));
    EXPECT_EQ(text(p, Key::sessionID), "s1");
    EXPECT_EQ(text(p, Key::turnID), "t1");
    EXPECT_EQ(text(p, Key::viewID), "view-1");
    // The sequence number is reported as text, sign included, so text() can read it.
    EXPECT_EQ(text(p, Key::sequence), "-3");
    EXPECT_EQ(text(p, Key::observedAt), "2025-06-01T09:05:03Z");
    EXPECT_EQ(text(p, Key::activityKind), "reading");
    // The state still holds read; the property reports the reaction after reduced motion is
    // applied, while the lifecycle is passed on unchanged.
    EXPECT_EQ(text(p, Key::avatarReaction), "still");
    EXPECT_EQ(text(p, Key::avatarLifecycle), "active");
    EXPECT_EQ(text(p, Key::avatarProp), "none");
    EXPECT_TRUE(flag(p, Key::reducedMotion));

    // Absent kind and ids are reported as empty texts; a label of one space is visible.
    QuibbActivityState bare{QStringLiteral(" "),          false,        std::nullopt, QuibbAvatarReaction::blink,
                            QuibbActivityLifecycle::idle, std::nullopt, std::nullopt};
    const auto q = QuibbHeaderDisplay{bare, false}.properties(QString(), 7, now);
    EXPECT_TRUE(flag(q, Key::statusVisible));
    EXPECT_EQ(text(q, Key::statusLabel), " ");
    EXPECT_EQ(text(q, Key::activityKind), "");
    EXPECT_EQ(text(q, Key::sessionID), "");
    EXPECT_EQ(text(q, Key::turnID), "");
    EXPECT_EQ(text(q, Key::sequence), "7");
    // Only the label changes between this check and the one above, so visibility hangs on the
    // label being non-empty, with no trimming of spaces.
    bare.label.clear();
    EXPECT_FALSE(flag(QuibbHeaderDisplay{bare, false}.properties(QString(), 0, now), Key::statusVisible));
}
