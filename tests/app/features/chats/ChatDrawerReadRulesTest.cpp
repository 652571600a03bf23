#include "Tessary/features/chats/ConversationChatDrawerModel.h"
#include "tests/support/HeldRequest.h"
#include "tests/support/ReadRules.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessary::test {
namespace {
// Its own names: the files of this folder are compiled together.
namespace drawerReads {

// The side chats' requests, the list held until the case answers it.
class HeldSideChats : public SideChatClient {
public:
    std::vector<HeldRequest<std::vector<ConversationChat>, QString>> lists;

    QCoro::Task<std::vector<ConversationChat>> conversationChats(QString token) override
    {
        return hold(lists, std::move(token));
    }
    QCoro::Task<ConversationChat> createConversationChat(QString) override { throw std::logic_error("not scripted"); }
    QCoro::Task<ConversationChat> renameConversationChat(QUuid, QString, QString) override
    {
        throw std::logic_error("not scripted");
    }
};

// The drawer opened again and again: each opening reads the list.
struct Drawer : ReadRuleCase {
    HeldSideChats client;
    std::optional<QString> session = QStringLiteral("tok");
    bool busy = false;
    ConversationChatDrawerModel model{client, [this] { return session; },
                                      KitBinding<bool>{[this] { return busy; }, [this](const bool& b) { busy = b; }}};

    void signOut() override { session.reset(); }
    void start() override
    {
        model.setPresented(false);
        model.setPresented(true);
    }
    int held() const override { return heldCount(client.lists); }
    void answer(int index, bool fail) override
    {
        ConversationChat main;
        main.id = QUuid::createUuid();
        main.title = QStringLiteral("Main");
        main.is_main = true;
        answerHeld(client.lists, index, fail, std::vector{main});
    }
    // The row the drawer shows while its list loads.
    bool loading() const override { return model.loading(); }
    bool failureShown() const override { return model.error().has_value(); }
    QString content() const override { return model.mainChat() ? model.mainChat()->title : QString(); }
};

TEST(ChatDrawerReadRules, TheDrawersListKeepsEachRuleOfAStoreRead)
{
    const ReadRuleRow drawer = readRow<Drawer>("chat drawer");
    expectLoadingRule({{drawer, true}});
    expectErrorRule({{drawer, ErrorThroughRefresh::clearedAsItBegins}});
    expectNewerReadRule({{drawer, NewerRead::firstEnds}});
}

} // namespace drawerReads
} // namespace
} // namespace tessary::test
