#pragma once

#include "tests/support/ReadRules.h"

namespace tessary::test {

// The reads of the core's stores, each against its scripted client, for the rule tables.

// ---- notes ----
ReadRuleRow todoistTasksRead();
ReadRuleRow todoistTaskRead();
ReadRuleRow granolaMeetingsRead();
ReadRuleRow granolaMeetingRead();
ReadRuleRow granolaTranscriptRead();
ReadRuleRow notionPagesRead();
ReadRuleRow notionPageRead();

// ---- assistant mailbox and schedules ----
ReadRuleRow mailboxSettingsRead();
ReadRuleRow mailboxInboxRead();
ReadRuleRow mailboxReaderRead();
ReadRuleRow usernameRead();
ReadRuleRow schedulesRead();
ReadRuleRow scheduleRunsRead();

// ---- Google, Outlook and the assistant's calendar ----
ReadRuleRow googleWeekRead();
ReadRuleRow googleEventRead();
ReadRuleRow outlookEventRead();
ReadRuleRow outlookWeekRead();
ReadRuleRow gmailInboxRead();
ReadRuleRow gmailThreadRead();
ReadRuleRow documentReaderRead();
ReadRuleRow sheetReaderRead();
ReadRuleRow slidesReaderRead();
ReadRuleRow sheetValuesRead();
ReadRuleRow slideThumbnailRead();
ReadRuleRow taskListsRead();
ReadRuleRow tasksOfAListRead();
ReadRuleRow taskDetailRead();
ReadRuleRow parentTaskRead();
ReadRuleRow assistantWeekRead();
ReadRuleRow assistantEventRead();
ReadRuleRow connectionGateRead();

// ---- money ----
ReadRuleRow quickBooksRead();
ReadRuleRow naturalRead();
ReadRuleRow linkWalletRead();
ReadRuleRow linkBalanceRead();
ReadRuleRow linkMoneyRead();
ReadRuleRow linkPurchaseRead();

// ---- work tools ----
ReadRuleRow gitHubCollectionRead();
ReadRuleRow gitHubItemRead();
ReadRuleRow linearIssuesRead();
ReadRuleRow linearIssueRead();
ReadRuleRow mondayBoardsRead();
ReadRuleRow mondayBoardRead();
ReadRuleRow mondayItemRead();

// ---- messaging ----
ReadRuleRow smsInboxRead();
ReadRuleRow smsConversationRead();
ReadRuleRow assistantNumberRead();
ReadRuleRow numberSettingsRead();

// ---- calls, contacts, trips and the vault ----
ReadRuleRow callsRead();
ReadRuleRow contactsRead();
ReadRuleRow contactRead();
ReadRuleRow tripsRead();
ReadRuleRow vaultItemsRead();
ReadRuleRow contactPickerRead();
ReadRuleRow vaultSecretRead();

} // namespace tessary::test
