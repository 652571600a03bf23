/*
 * Checks when loading starts and ends for each listed store read, by passing a table of rows and
 * flags to expectLoadingRule.
 */
#include "tests/core/reads/ReadRuleRows.h"

namespace tessary::test {
namespace {

// When each store's loading starts and when it ends, one row a store.
TEST(StoreReadRules, LoadingStartsAndEndsAsEachStoreSays)
{
    // The flag is set for six reads: the assistant's week, the connection gate, QuickBooks, and
    // the GitHub item, monday item and vault items reads. Of the Google and mailbox reads, those
    // listed have a case that asks the store for loading() or busy(). Those whose case works
    // loading out from a skeleton, a placeholder or missing content are left to the error table,
    // taskDetailRead among them, since its loading is fixed at false.
    expectLoadingRule({
        {todoistTasksRead(), false},      {todoistTaskRead(), false},     {granolaMeetingsRead(), false},
        {granolaTranscriptRead(), false}, {notionPagesRead(), false},     {mailboxInboxRead(), false},
        {schedulesRead(), false},         {scheduleRunsRead(), false},    {googleWeekRead(), false},
        {outlookWeekRead(), false},       {gmailInboxRead(), false},      {gmailThreadRead(), false},
        {documentReaderRead(), false},    {sheetReaderRead(), false},     {slidesReaderRead(), false},
        {sheetValuesRead(), false},       {slideThumbnailRead(), false},  {taskListsRead(), false},
        {tasksOfAListRead(), false},      {assistantWeekRead(), true},    {connectionGateRead(), true},
        {quickBooksRead(), true},         {naturalRead(), false},         {linkWalletRead(), false},
        {linkBalanceRead(), false},       {linkMoneyRead(), false},       {gitHubCollectionRead(), false},
        {gitHubItemRead(), true},         {linearIssuesRead(), false},    {linearIssueRead(), false},
        {mondayBoardsRead(), false},      {mondayBoardRead(), false},     {mondayItemRead(), true},
        {smsInboxRead(), false},          {smsConversationRead(), false}, {callsRead(), false},
        {contactsRead(), false},          {tripsRead(), false},           {vaultItemsRead(), true},
        {contactPickerRead(), false},     {vaultSecretRead(), false},     {linkPurchaseRead(), false},
    });
}

} // namespace
} // namespace tessary::test
