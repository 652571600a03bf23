/*
 * Checks in one table how each listed store's loading state behaves when a second read starts
 * before the first has answered. The row functions come from the read-row sources through
 * ReadRuleRows.h, and expectNewerReadRule compares each with the outcome named beside it.
 */
#include "tests/core/reads/ReadRuleRows.h"

namespace tessary::test {
namespace {

// What the loading shows while a newer read is under way and the older one answers, one row a store.
TEST(StoreReadRules, WhileANewerReadIsUnderWayLoadingShowsWhatEachStoreSays)
{
    using N = NewerRead;
    // The outcome belongs to the store, not to the kind of screen, so a store whose behaviour
    // changes needs only its own entry changed. Rows whose loading() is worked out from missing
    // data and error, such as granolaMeetingRead() and notionPageRead(), are not listed here.
    expectNewerReadRule({
        {todoistTasksRead(), N::newestEnds},
        {todoistTaskRead(), N::refused},
        {granolaMeetingsRead(), N::newestEnds},
        {granolaTranscriptRead(), N::refused},
        {notionPagesRead(), N::newestEnds},
        {mailboxInboxRead(), N::refused},
        {schedulesRead(), N::firstEnds},
        {scheduleRunsRead(), N::refused},
        {googleWeekRead(), N::newestEnds},
        {outlookWeekRead(), N::newestEnds},
        {gmailInboxRead(), N::newestEnds},
        {gmailThreadRead(), N::newestEnds},
        {documentReaderRead(), N::newestEnds},
        {sheetReaderRead(), N::newestEnds},
        {slidesReaderRead(), N::newestEnds},
        {sheetValuesRead(), N::refused},
        {slideThumbnailRead(), N::refused},
        {taskListsRead(), N::newestEnds},
        {tasksOfAListRead(), N::newestEnds},
        {assistantWeekRead(), N::newestEnds},
        {connectionGateRead(), N::newestEnds},
        {quickBooksRead(), N::newestEnds},
        {gitHubCollectionRead(), N::newestEnds},
        {gitHubItemRead(), N::firstEnds},
        {linearIssuesRead(), N::newestEnds},
        {linearIssueRead(), N::newestEnds},
        {mondayBoardsRead(), N::newestEnds},
        {mondayBoardRead(), N::newestEnds},
        {mondayItemRead(), N::firstEnds},
        {smsInboxRead(), N::newestEnds},
        {smsConversationRead(), N::newestEnds},
        {callsRead(), N::newestEnds},
        {contactsRead(), N::refused},
        {tripsRead(), N::newestEnds},
        {vaultItemsRead(), N::newestEnds},
        {contactPickerRead(), N::newestEnds},
        {vaultSecretRead(), N::refused},
    });
}

} // namespace
} // namespace tessary::test
