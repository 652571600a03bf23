#pragma once

#include "TessaryCore/net/APIError.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tessary::test {

// One store's read, driven as its screen drives it, for the rules every read of a store keeps:
// when loading starts and ends, what becomes of a shown failure through a refresh, what a load
// without its clear flag keeps, and what busy shows while a newer read is under way.
class ReadRuleCase {
public:
    virtual ~ReadRuleCase() = default;
    // Begins a read as the screen does: the first, or a refresh once one answered. What it asks
    // stays held until answered; whatever the store must know first (a connection) is answered here.
    virtual void start() = 0;
    // Begins the load that goes without its clear flag: a further page, a load that keeps the error.
    virtual void startWithoutClearing() { ADD_FAILURE() << "this store has no load without its clear flag"; }
    // The reads' requests still held.
    virtual int held() const = 0;
    // Answers the `index`-th request still held (0: the oldest) with content, or as a failure.
    virtual void answer(int index, bool fail) = 0;
    // The session ends.
    virtual void signOut() = 0;
    // What the screen shows as loading.
    virtual bool loading() const = 0;
    // The read's failure words show.
    virtual bool failureShown() const = 0;
    // What the read brought that the screen shows, in words.
    virtual QString content() const = 0;
};

struct ReadRuleRow {
    const char* name;
    std::function<std::unique_ptr<ReadRuleCase>()> make;
};

template <typename Case>
ReadRuleRow readRow(const char* name)
{
    return {name, [] { return std::unique_ptr<ReadRuleCase>(std::make_unique<Case>()); }};
}

namespace detail {
inline void settleReads()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

// Checks every row on its own: a row that stops early, or finds no request it expected, fails
// alone and the others still run.
template <typename Rule, typename Check>
void eachRule(const std::vector<Rule>& rules, Check check)
{
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.row.name);
        try {
            check(rule);
        } catch (const std::exception& failure) {
            ADD_FAILURE() << failure.what();
        }
    }
}
} // namespace detail

// The `index`-th request of `requests` that is still unanswered.
template <typename Requests>
auto& heldAt(Requests& requests, int index)
{
    for (auto& request : requests)
        if (!request.pending->settled() && index-- == 0)
            return request;
    throw std::out_of_range("no such held request");
}

// Answers the `index`-th request still held with `value`, or fails it as the server would.
template <typename Requests, typename Value>
void answerHeld(Requests& requests, int index, bool fail, Value value)
{
    auto& held = heldAt(requests, index);
    if (fail)
        held.fail(APIError::httpError(500, {}));
    else
        held.answer(std::move(value));
}

template <typename Requests>
int heldCount(const Requests& requests)
{
    int count = 0;
    for (const auto& request : requests)
        count += request.pending->settled() ? 0 : 1;
    return count;
}

// ---- when loading starts and when it ends ----

struct LoadingRule {
    ReadRuleRow row;
    // Loading shows before the first read begins (and stays while signed out).
    bool beforeFirstRead;
};

// A fresh store shows loading or not, as its row says; signed out nothing is asked and that stays; a read
// shows loading from its start until its answer or its failure ends it.
inline void expectLoadingRule(const std::vector<LoadingRule>& rules)
{
    detail::eachRule(rules, [](const LoadingRule& rule) {
        {
            const auto subject = rule.row.make();
            detail::settleReads();
            EXPECT_EQ(subject->loading(), rule.beforeFirstRead) << "before the first read";
            subject->signOut();
            subject->start();
            detail::settleReads();
            EXPECT_EQ(subject->held(), 0) << "signed out, nothing is asked";
            EXPECT_EQ(subject->loading(), rule.beforeFirstRead) << "signed out";
        }
        const auto subject = rule.row.make();
        for (const bool fail : {false, true, false}) {
            SCOPED_TRACE(fail ? "failed" : "answered");
            subject->start();
            detail::settleReads();
            ASSERT_EQ(subject->held(), 1);
            EXPECT_TRUE(subject->loading()) << "while the read is out";
            subject->answer(0, fail);
            detail::settleReads();
            EXPECT_FALSE(subject->loading()) << "once it came back";
        }
    });
}

// ---- what becomes of a shown failure through a refresh ----

enum class ErrorThroughRefresh {
    clearedAsItBegins,
    keptUntilItAnswers,
    keptAfterItAnswers,
};

struct ErrorRule {
    ReadRuleRow row;
    ErrorThroughRefresh rule;
};

// A failed read shows its failure; a refresh clears it as it begins, or keeps it until its answer
// (or beyond), and a failed refresh shows it again.
inline void expectErrorRule(const std::vector<ErrorRule>& rules)
{
    detail::eachRule(rules, [](const ErrorRule& rule) {
        const auto subject = rule.row.make();
        subject->start();
        detail::settleReads();
        subject->answer(0, true);
        detail::settleReads();
        ASSERT_TRUE(subject->failureShown()) << "a failed read says so";
        subject->start();
        detail::settleReads();
        EXPECT_EQ(subject->failureShown(), rule.rule != ErrorThroughRefresh::clearedAsItBegins)
            << "while the refresh is out";
        subject->answer(0, false);
        detail::settleReads();
        EXPECT_EQ(subject->failureShown(), rule.rule == ErrorThroughRefresh::keptAfterItAnswers)
            << "once the refresh brought its content";
        EXPECT_FALSE(subject->content().isEmpty()) << "the refresh's content shows";
        subject->start();
        detail::settleReads();
        subject->answer(0, true);
        detail::settleReads();
        EXPECT_TRUE(subject->failureShown()) << "a failed refresh says so again";
    });
}

// ---- what a load without its clear flag keeps ----

struct ClearFlagRule {
    ReadRuleRow row;
    // The load without its clear flag leaves a shown failure shown while it runs.
    bool keepsFailure;
};

// After a read that brought content and one without the flag that failed, a further load without
// the flag keeps the content, and keeps or clears the failure as its row says.
inline void expectClearFlagRule(const std::vector<ClearFlagRule>& rules)
{
    detail::eachRule(rules, [](const ClearFlagRule& rule) {
        const auto subject = rule.row.make();
        subject->start();
        detail::settleReads();
        subject->answer(0, false);
        detail::settleReads();
        const QString content = subject->content();
        ASSERT_FALSE(content.isEmpty());
        subject->startWithoutClearing();
        detail::settleReads();
        ASSERT_EQ(subject->held(), 1);
        subject->answer(0, true);
        detail::settleReads();
        ASSERT_TRUE(subject->failureShown());
        EXPECT_EQ(subject->content(), content) << "a failure takes nothing away";
        subject->startWithoutClearing();
        detail::settleReads();
        ASSERT_EQ(subject->held(), 1);
        EXPECT_EQ(subject->failureShown(), rule.keepsFailure) << "while it runs";
        EXPECT_EQ(subject->content(), content) << "it keeps what was read";
    });
}

// ---- what busy shows while a newer read is under way ----

enum class NewerRead {
    // The newest read alone ends the loading.
    newestEnds,
    // The first read to end, whichever, ends it.
    firstEnds,
    // A read is not begun while one is under way.
    refused,
};

struct NewerReadRule {
    ReadRuleRow row;
    NewerRead rule;
};

// Two reads under way, the older answering first: the loading shows as the row says, and the
// newer's answer ends it.
inline void expectNewerReadRule(const std::vector<NewerReadRule>& rules)
{
    detail::eachRule(rules, [](const NewerReadRule& rule) {
        const auto subject = rule.row.make();
        subject->start();
        detail::settleReads();
        subject->answer(0, false);
        detail::settleReads();
        subject->start();
        detail::settleReads();
        subject->start();
        detail::settleReads();
        if (rule.rule == NewerRead::refused) {
            EXPECT_EQ(subject->held(), 1) << "no second read goes out";
            EXPECT_TRUE(subject->loading());
            subject->answer(0, false);
            detail::settleReads();
            EXPECT_FALSE(subject->loading());
            return;
        }
        ASSERT_EQ(subject->held(), 2);
        subject->answer(0, false);
        detail::settleReads();
        EXPECT_EQ(subject->loading(), rule.rule == NewerRead::newestEnds) << "the older answered first";
        subject->answer(0, false);
        detail::settleReads();
        EXPECT_FALSE(subject->loading()) << "the newer answered";
    });
}

} // namespace tessary::test
