#pragma once

#include "tests/support/HeldRequest.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tessary::test {

// One store that awaits an answer, driven in the order the stale-answer cases need: a request
// whose answer is held, something that makes that answer stale, then the answer itself.
class HeldAnswerCase {
public:
    virtual ~HeldAnswerCase() = default;
    // Starts the request whose answer stays held.
    virtual void start() = 0;
    // The session moves to another account.
    virtual void switchAccount() = 0;
    // A newer request of the same kind, answered at once with the newer content (marked "new").
    virtual void startNewer() = 0;
    // False for a store that runs one request of the kind at a time, and starts no newer one.
    virtual bool startsNewer() const { return true; }
    // The screen that asked goes: its loads are stopped.
    virtual void close() = 0;
    // Answers the held request with the older content (marked "old"), or as a failure.
    virtual void release(bool fail) = 0;
    // What the store shows and offers, in words: its rows, its item, its error.
    virtual QString shown() const = 0;
    // False for a store whose failures show nothing.
    virtual bool showsFailure() const { return true; }
};

struct HeldAnswerRow {
    const char* name;
    std::function<std::unique_ptr<HeldAnswerCase>()> make;
};

template <typename Case>
std::unique_ptr<HeldAnswerCase> makeHeldAnswerCase()
{
    return std::make_unique<Case>();
}

// The mark of the older or the newer content.
inline QString heldMark(bool newer)
{
    return newer ? QStringLiteral("new") : QStringLiteral("old");
}

// Answers `held` with `value`, or fails it as the server would.
template <typename Held, typename Value>
void answerOrFail(Held& held, bool fail, Value value)
{
    if (fail)
        held.fail(APIError::httpError(500, {}));
    else
        held.answer(std::move(value));
}

namespace detail {
inline void settleEvents()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}
} // namespace detail

// For every way a held answer goes stale (another account, a newer request of the same kind, the
// screen closed), answered or failed: nothing of it shows, and what showed before it came stays,
// the newer request's content included. Undisturbed, the same answer does show, so each row sees
// what it claims to.
inline void expectStaleAnswersDropped(const std::vector<HeldAnswerRow>& rows)
{
    enum class Stale { none, account, newer, closed };
    for (const HeldAnswerRow& row : rows) {
        for (const Stale stale : {Stale::none, Stale::account, Stale::newer, Stale::closed}) {
            for (const bool fail : {false, true}) {
                const char* why = stale == Stale::none      ? "undisturbed"
                                  : stale == Stale::account ? "another account"
                                  : stale == Stale::newer   ? "a newer request"
                                                            : "the screen closed";
                SCOPED_TRACE(testing::Message() << row.name << ", " << why << ", " << (fail ? "failed" : "answered"));
                const std::unique_ptr<HeldAnswerCase> subject = row.make();
                if (stale == Stale::newer && !subject->startsNewer())
                    continue;
                subject->start();
                detail::settleEvents();
                const QString before = subject->shown();
                switch (stale) {
                case Stale::none: break;
                case Stale::account: subject->switchAccount(); break;
                case Stale::newer: subject->startNewer(); break;
                case Stale::closed: subject->close(); break;
                }
                detail::settleEvents();
                const QString kept = subject->shown();
                if (stale == Stale::newer) {
                    EXPECT_TRUE(kept.contains(u"new")) << kept.toStdString();
                }
                subject->release(fail);
                detail::settleEvents();
                const QString after = subject->shown();
                if (stale == Stale::none && fail && subject->showsFailure()) {
                    EXPECT_NE(after, before) << "the failure shows: " << after.toStdString();
                } else if (stale == Stale::none && !fail) {
                    EXPECT_TRUE(after.contains(u"old")) << after.toStdString();
                } else if (stale != Stale::none) {
                    EXPECT_EQ(after.toStdString(), kept.toStdString());
                }
            }
        }
    }
}

} // namespace tessary::test
