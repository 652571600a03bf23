#include "tests/core/reads/ReadRuleRows.h"

namespace tessary::test {
namespace {

// What a load without its clear flag keeps: what was read always, the failure as each store says.
TEST(StoreReadRules, ALoadWithoutItsClearFlagKeepsWhatEachStoreSays)
{
    expectClearFlagRule({
        {mailboxSettingsRead(), true},
        {todoistTasksRead(), false},
        {granolaTranscriptRead(), false},
        {notionPagesRead(), false},
        {mailboxInboxRead(), false},
        {outlookWeekRead(), false},
        {gmailInboxRead(), false},
        {gmailThreadRead(), false},
        {taskListsRead(), false},
        {tasksOfAListRead(), false},
        {gitHubCollectionRead(), false},
        {linearIssuesRead(), false},
        {mondayBoardsRead(), false},
        {mondayBoardRead(), false},
        {smsInboxRead(), false},
        {smsConversationRead(), false},
        {callsRead(), true},
        {contactsRead(), false},
        {tripsRead(), false},
        {contactPickerRead(), false},
    });
}

} // namespace
} // namespace tessary::test
