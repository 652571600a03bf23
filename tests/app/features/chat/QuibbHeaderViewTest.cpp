/*
 * Checks the chat's header as a widget of its own, without page or store. Each case builds it from
 * fields(), changes it through its setters and reads back the avatar, the labels, the sizes and
 * the reported analytics. Whether the avatar moves depends on the scene, the reduced motion
 * setting and the state of the surrounding widget together, so the cases switch these one at a
 * time and put each back before the next.
 */
#include "Tessary/features/chat/ui/QuibbHeaderView.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "QuibbCharacter/QuibbAvatarView.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// By default the assistant is busy, with a status line and a reaction that brings a prop. An empty
// label stands for no status; the cases that need a face at rest change the reaction themselves.
QuibbHeaderView::Fields fields(bool known, QString label = QStringLiteral("Searching the web"))
{
    QuibbHeaderView::Fields f;
    f.activity.label = std::move(label);
    f.activity.busy = true;
    f.activity.reaction = QuibbAvatarReaction::scan;
    f.name = QStringLiteral("Quibb");
    f.color = QColor(0x75F06F);
    f.appearanceKnown = known;
    return f;
}

struct Events {
    std::vector<std::map<AnalyticsPropertyKey, AnalyticsValue>> sent;
    // The returned function keeps a pointer to this object, so Events has to be declared before
    // the header that reports to it and is then destroyed after it.
    QuibbHeaderView::Capture capture()
    {
        return [this](AnalyticsEventName name, const std::map<AnalyticsPropertyKey, AnalyticsValue>& properties) {
            EXPECT_EQ(name, AnalyticsEventName::quibb_header_status_displayed);
            sent.push_back(properties);
        };
    }
};

TEST(QuibbHeaderView, UntilTheAppearanceIsKnownASpinnerHoldsTheAvatarsPlace)
{
    Events events;
    QuibbHeaderView header(fields(false), events.capture());
    header.resize(300, header.sizeHint().height());
    header.show();
    EXPECT_TRUE(header.placeholder()->isVisible());
    EXPECT_FALSE(header.avatar()->isVisible());
    EXPECT_EQ(header.nameLabel()->colourOpacity(), 0.0) << "the text block keeps its place, hidden";
    EXPECT_EQ(events.sent.size(), 1u) << "reported whatever the appearance";

    // Only the appearance differs from the first fields; label, reaction and motion stay the same,
    // which is why no second report is expected.
    header.setFields(fields(true));
    EXPECT_TRUE(header.avatar()->isVisible());
    EXPECT_FALSE(header.placeholder()->isVisible());
    EXPECT_EQ(header.nameLabel()->text(), QStringLiteral("Quibb"));
    EXPECT_EQ(header.statusLabel()->text(), QStringLiteral("Searching the web"));
    EXPECT_EQ(header.statusLabel()->objectName(), QStringLiteral("quibb-activity-status"));
    EXPECT_EQ(events.sent.size(), 1u) << "the display did not change";
}

TEST(QuibbHeaderView, ReducedMotionStillsTheAvatarAndDropsItsProp)
{
    Events events;
    QuibbHeaderView header(fields(true), events.capture());
    header.show();
    EXPECT_TRUE(header.avatar()->moving());
    EXPECT_EQ(header.avatar()->reaction(), QuibbAvatarReaction::scan);
    EXPECT_EQ(header.spacing(), -8) << "a prop (binoculars) makes room";
    header.setReduceMotion(true);
    EXPECT_FALSE(header.avatar()->moving());
    EXPECT_EQ(header.avatar()->reaction(), QuibbAvatarReaction::still);
    EXPECT_FALSE(header.avatar()->scheduled());
    // The still reaction has no prop, so the room made for one is taken back: from -8 to -16.
    EXPECT_EQ(header.spacing(), -16);
    ASSERT_EQ(events.sent.size(), 2u) << "switching reduced motion changes the display";
    EXPECT_EQ(events.sent[1].at(AnalyticsPropertyKey::reducedMotion).boolValue(), std::optional<bool>(true));

    header.setSceneActive(false);
    EXPECT_FALSE(header.avatar()->moving()) << "still while the window is in the background";
    auto changed = fields(true, QStringLiteral("Reading"));
    header.setFields(changed);
    // Two changes arrive while the window is away, "Reading" and then "Writing". The count stays
    // at 2 and goes to 3 on the return, so one report stands for both.
    header.setFields(fields(true, QStringLiteral("Writing")));
    EXPECT_EQ(events.sent.size(), 2u) << "nothing while the window is away";
    header.setSceneActive(true);
    EXPECT_EQ(events.sent.size(), 3u) << "the display in force when it comes back";
}

// The one decision whether the avatar moves, blink included: a chat covered by a mini app (left
// disabled beneath it), a window in the background or reduced motion each stop it; each uncovering
// gives it back.
TEST(QuibbHeaderView, TheAvatarMovesOnlyWhileTheChatIsUncoveredInTheActiveWindow)
{
    QWidget chat;
    auto fieldsAtRest = fields(true, QString());
    fieldsAtRest.activity.reaction = QuibbAvatarReaction::blink;
    // The header is a child of the chat and is deleted by it. It has to be a child here, because
    // the case disables and hides the parent and looks at what reaches the header.
    auto* header = new QuibbHeaderView(fieldsAtRest, {}, &chat);
    chat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chat));
    QCoreApplication::processEvents(); // the frames start once the window is in view
    EXPECT_TRUE(header->avatarAnimates());
    EXPECT_TRUE(header->avatar()->scheduled()) << "a face at rest waits for its blink";

    // Qt disables the children along with their parent, so the header learns of the cover without
    // being told separately.
    chat.setEnabled(false); // a mini app or the settings cover the chat
    EXPECT_FALSE(header->avatarAnimates());
    EXPECT_FALSE(header->avatar()->scheduled()) << "no blink behind a cover";
    chat.setEnabled(true);
    EXPECT_TRUE(header->avatar()->scheduled());

    header->setSceneActive(false);
    EXPECT_FALSE(header->avatar()->scheduled());
    header->setSceneActive(true);
    header->setReduceMotion(true);
    EXPECT_FALSE(header->avatar()->scheduled());
    // Motion is allowed again before the chat is hidden, so hiding it is the only thing left that
    // can stop the blink.
    header->setReduceMotion(false);
    chat.hide();
    EXPECT_FALSE(header->avatar()->scheduled()) << "nothing for a hidden window";
}

TEST(QuibbHeaderView, AnEmptyStatusHasNoLineAndTheEntranceHidesTheHeaderInPlace)
{
    QuibbHeaderView header(fields(true, QString()), {});
    header.show();
    EXPECT_FALSE(header.statusLabel()->isVisible());
    // The size is taken before the entrance and compared after it: the header draws nothing then
    // but goes on claiming the same room.
    const QSize before = header.sizeHint();
    header.setEntranceVisible(true);
    EXPECT_FALSE(header.avatar()->isVisible());
    EXPECT_EQ(header.sizeHint(), before);

    auto voice = fields(true);
    voice.voiceMode = true;
    header.setFields(voice);
    header.resize(400, header.sizeHint().height());
    EXPECT_EQ(header.avatarSlot().size(), QSize(312, 192));
}

TEST(QuibbHeaderView, AHeaderThatDoesNotTrackSendsNothing)
{
    Events events;
    auto f = fields(true);
    f.tracksDisplay = false;
    QuibbHeaderView header(f, events.capture());
    header.show();
    // Switching reduced motion sends a report when the header tracks its display, so this shows
    // that the silence comes from tracksDisplay. The sequence stays at 0 as well.
    header.setReduceMotion(true);
    EXPECT_TRUE(events.sent.empty());
    EXPECT_EQ(header.reporter().sequence(), 0);
}

} // namespace

TEST(QuibbHeaderView, ThePageBelowKeepsItsPlaceWhileTheStatusComesAndGoes)
{
    Events events;
    QuibbHeaderView header(fields(true), events.capture());
    std::vector<int> heights;
    // The connection is made before the header is shown, so that the first height announced is
    // among those compared.
    QObject::connect(&header, &QuibbHeaderView::heightChanged, [&](int h) { heights.push_back(h); });
    header.show();
    const int working = header.sizeHint().height();
    QuibbHeaderView::Fields idle = fields(true, QString());
    idle.activity.busy = false;
    idle.activity.reaction = QuibbAvatarReaction::still;
    header.setFields(idle);
    EXPECT_LT(header.sizeHint().height(), working) << "the header itself loses its status line";
    header.setFields(fields(true, QStringLiteral("Working\u2026")));
    // An empty list would make front() below undefined, and the loop would then pass without
    // having compared anything.
    ASSERT_FALSE(heights.empty());
    for (int h : heights)
        EXPECT_EQ(h, heights.front()) << "the height the page is laid out for never changed";
    // The announced height has to be enough for the header with its status line, so the page
    // leaves room for the line even while there is none.
    EXPECT_GE(heights.front(), working);
}
