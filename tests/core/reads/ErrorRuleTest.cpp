/*
 * Checks, for each listed store read, how long a failure already on show lasts through a refresh.
 * Each row pairs a function that returns a ReadRuleRow with one of three outcomes: the failure
 * goes as the refresh begins, stays until the answer is in, or stays even after it. The row
 * functions carry the fake client and the store, so this table holds nothing but the expected
 * outcome. The whole table goes to expectErrorRule in a single call.
 */
#include "tests/core/reads/ReadRuleRows.h"

namespace tessary::test {
namespace {

// What becomes of a shown failure when a refresh begins and when it answers, one row a store.
TEST(StoreReadRules, AFailureShownGoesThroughARefreshAsEachStoreSays)
{
    using E = ErrorThroughRefresh;
    // The outcome belongs to the store and not to the kind of request. taskDetailRead and
    // parentTaskRead are both answered through the fake's taskReads, yet the first keeps its
    // failure until the answer and the second keeps it afterwards too. The mailbox settings row
    // expects a cleared failure because its start() calls load(true); the same store's load(false)
    // is reached through startWithoutClearing(). A new row therefore has to be worked out from its
    // own store, not copied from a neighbour that uses the same client.
    expectErrorRule({
        {todoistTasksRead(), E::clearedAsItBegins},
        {todoistTaskRead(), E::clearedAsItBegins},
        {granolaMeetingsRead(), E::clearedAsItBegins},
        {granolaMeetingRead(), E::clearedAsItBegins},
        {granolaTranscriptRead(), E::clearedAsItBegins},
        {notionPagesRead(), E::clearedAsItBegins},
        {notionPageRead(), E::clearedAsItBegins},
        {mailboxSettingsRead(), E::clearedAsItBegins},
        {mailboxInboxRead(), E::clearedAsItBegins},
        {mailboxReaderRead(), E::clearedAsItBegins},
        {usernameRead(), E::clearedAsItBegins},
        {schedulesRead(), E::clearedAsItBegins},
        {scheduleRunsRead(), E::clearedAsItBegins},
        {googleWeekRead(), E::clearedAsItBegins},
        {googleEventRead(), E::clearedAsItBegins},
        {outlookEventRead(), E::clearedAsItBegins},
        {outlookWeekRead(), E::clearedAsItBegins},
        {gmailInboxRead(), E::clearedAsItBegins},
        {gmailThreadRead(), E::clearedAsItBegins},
        {documentReaderRead(), E::clearedAsItBegins},
        {sheetReaderRead(), E::clearedAsItBegins},
        {slidesReaderRead(), E::clearedAsItBegins},
        {sheetValuesRead(), E::clearedAsItBegins},
        {slideThumbnailRead(), E::clearedAsItBegins},
        {taskListsRead(), E::clearedAsItBegins},
        {tasksOfAListRead(), E::clearedAsItBegins},
        {taskDetailRead(), E::keptUntilItAnswers},
        {parentTaskRead(), E::keptAfterItAnswers},
        {assistantWeekRead(), E::clearedAsItBegins},
        {assistantEventRead(), E::clearedAsItBegins},
        {connectionGateRead(), E::clearedAsItBegins},
        {quickBooksRead(), E::clearedAsItBegins},
        {naturalRead(), E::clearedAsItBegins},
        {linkWalletRead(), E::clearedAsItBegins},
        {linkBalanceRead(), E::keptUntilItAnswers},
        {linkMoneyRead(), E::clearedAsItBegins},
        {gitHubCollectionRead(), E::clearedAsItBegins},
        {gitHubItemRead(), E::clearedAsItBegins},
        {linearIssuesRead(), E::clearedAsItBegins},
        {linearIssueRead(), E::clearedAsItBegins},
        {mondayBoardsRead(), E::clearedAsItBegins},
        {mondayBoardRead(), E::clearedAsItBegins},
        {mondayItemRead(), E::clearedAsItBegins},
        {smsInboxRead(), E::clearedAsItBegins},
        {smsConversationRead(), E::clearedAsItBegins},
        {assistantNumberRead(), E::keptUntilItAnswers},
        {numberSettingsRead(), E::keptAfterItAnswers},
        {callsRead(), E::clearedAsItBegins},
        {contactsRead(), E::clearedAsItBegins},
        {contactRead(), E::keptUntilItAnswers},
        {tripsRead(), E::clearedAsItBegins},
        {vaultItemsRead(), E::clearedAsItBegins},
        {contactPickerRead(), E::clearedAsItBegins},
        {vaultSecretRead(), E::clearedAsItBegins},
        {linkPurchaseRead(), E::clearedAsItBegins},
    });
}

} // namespace
} // namespace tessary::test
