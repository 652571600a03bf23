/*
 * Runs the shared read rules against the open operation of PersonalBrowserStore. HeldBrowsers
 * parks each open instead of answering it, and Open adapts the store to the rule interface. The
 * rules can thus start an open, inspect the store while it waits, then answer or fail it by index.
 */
#include "Tessary/features/browser/PersonalBrowserStore.h"
#include "TessaryCore/net/PersonalBrowserClient.h"
#include "tests/support/HeldRequest.h"
#include "tests/support/ReadRules.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {
// Its own names: the files of this folder are compiled together.
namespace browserReads {

class HeldBrowsers : public PersonalBrowserClient {
public:
    std::vector<HeldRequest<NativePersonalBrowser, std::optional<QUrl>, QString>> opens;

    QCoro::Task<NativePersonalBrowser> openPersonalBrowser(std::optional<QUrl> url, QString token) override
    {
        return hold(opens, std::move(url), std::move(token));
    }
};

// Opening the browser with an address: one open at a time, its failure gone as the next one begins.
struct Open : ReadRuleCase {
    HeldBrowsers client;
    std::optional<QString> session = QStringLiteral("tok");
    // The lambda reads session at each call, so signOut() takes effect on an open already held.
    // client and session are declared first because the store refers to both.
    PersonalBrowserStore store{client, [this] { return session; }};

    // start() passes no address, so it has to be in place beforehand.
    Open() { store.setAddress(QStringLiteral("example.com")); }
    void signOut() override { session.reset(); }
    void start() override { store.open(); }
    int held() const override { return heldCount(client.opens); }
    void answer(int index, bool fail) override
    {
        answerHeld(client.opens, index, fail,
                   NativePersonalBrowser{QStringLiteral("b0000000-0000-4000-8000-000000000001"), std::nullopt});
    }
    bool loading() const override { return store.busy(); }
    bool failureShown() const override { return store.error().has_value(); }
    // No browser reads as an empty string.
    QString content() const override { return store.existing().value_or(QString()); }
};

TEST(BrowserReadRules, OpeningTheBrowserKeepsEachRuleOfAStoreRead)
{
    const ReadRuleRow open = readRow<Open>("the personal browser's open");
    expectLoadingRule({{open, false}});
    expectErrorRule({{open, ErrorThroughRefresh::clearedAsItBegins}});
    expectNewerReadRule({{open, NewerRead::refused}});
}

} // namespace browserReads
} // namespace
} // namespace tessary::test
