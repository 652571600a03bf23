#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/calls/ConversationCallDestination.h"
#include "TessaryCore/calls/NativeCallRow.h"
#include "TessaryCore/net/CallHistoryClient.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// The calls history: the assistant's phone calls (paged by offset, searched by the server) and
// the saved live voice conversations (paged by cursor, searched here) side by side. While the
// screen is shown it loads the first pages whenever its load key changes (session, search,
// "Try again", scene), debouncing typing, and reloads every 10 seconds while an entry is still
// in progress, until the user loads more. Late answers are dropped by load id, session and
// search text. Main thread only; `changed` follows every change of state.
class CallsStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds searchDebounce{250};
    static constexpr std::chrono::milliseconds refreshInterval{10000};

    explicit CallsStore(std::shared_ptr<CallHistoryClient> client, Clock& clock = Clock::system(),
                        QObject* parent = nullptr);
    ~CallsStore() override;

    // ---- what the screen hands in ----
    // A change of session clears everything the old session saw.
    void setToken(std::optional<QString> token);
    void setScenePhase(ScenePhase phase);
    // The loads and the refresh run only while the screen is shown.
    void setShown(bool shown);
    void setAssistantName(QString name);
    // Whether sheets may open: false while the screen's mini app is put away.
    void setPresentable(std::function<bool()> presentable) { m_presentable = std::move(presentable); }

    // ---- the user's actions ----
    // A new search empties the phone calls at once; voice conversations are searched here.
    void setQuery(QString query);
    void setFilter(QString filter);
    void retry();
    void loadMore();
    // Loads the first pages (`more` false) or the next page of each list that has one.
    QCoro::Task<> load(bool more, CancellationToken cancel = {});
    void setKeypad(bool shown);
    void setRecipient(QString text) { assign(m_recipient, std::move(text)); }
    // A voice row opens its conversation, any other row the call sheet.
    void open(const NativeCallRow& row);
    void closeCall() { assign(m_selectedPhone, std::optional<ConversationCallDestination>()); }
    void closeLive() { assign(m_selectedLive, std::optional<QString>()); }

    // ---- state ----
    const std::vector<SavedPhoneCall>& phone() const { return m_phone; }
    const std::vector<NativeVoiceSummary>& voice() const { return m_voice; }
    const QString& query() const { return m_query; }
    const QString& filter() const { return m_filter; }
    bool keypad() const { return m_keypad && presentable(); }
    const QString& recipient() const { return m_recipient; }
    bool loading() const { return m_loading; }
    bool phoneError() const { return m_phoneError; }
    bool voiceError() const { return m_voiceError; }
    bool hasMore() const { return m_hasMore; }
    const std::optional<QString>& voiceCursor() const { return m_voiceCursor; }
    int offset() const { return m_offset; }
    int revision() const { return m_revision; }
    const std::optional<QString>& lastLoadKey() const { return m_lastLoadKey; }
    const std::vector<NativeContactIdentityResult>& identities() const { return m_identities; }
    bool loadedMore() const { return m_loadedMore; }
    std::optional<ConversationCallDestination> selectedPhone() const
    {
        return presentable() ? m_selectedPhone : std::nullopt;
    }
    const std::optional<QString>& selectedLive() const { return m_selectedLive; }
    const QString& assistantName() const { return m_assistantName; }

    // ---- derived ----
    // Every phone call and the voice conversations that match the search, in list order.
    const std::vector<NativeCallRow>& rows() const;
    // Moves whenever `rows` may have changed.
    quint64 rowsRevision() const { return m_rowsRevision; }
    // Moves when rows come, go or change places; a row changed where it stands moves only `rowsRevision`
    // and is listed in `updatedRows` (by id, oldest first) until the next such move.
    quint64 layoutRevision() const { return m_layoutRevision; }
    const std::vector<QString>& updatedRows() const { return m_updatedRows; }
    // The row of `rows` with this id.
    const NativeCallRow* row(const QString& id) const;
    // `rows` with the type filter applied.
    std::vector<NativeCallRow> visibleRows() const;
    bool hasVisibleError() const;
    QString loadKey() const;
    QString identityKey() const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;
    bool showsLoadMore() const;
    // The loaded phone call of a row, and the contact name found for a number.
    const SavedPhoneCall* phoneCall(const QString& callID) const;
    std::optional<QString> contactName(const QString& number) const;

private:
    QCoro::Task<> runLoadTask(QString key, CancellationToken cancel);
    QCoro::Task<> runIdentityTask(CancellationToken cancel);
    // Starts, restarts or stops the two keyed tasks to match the state.
    void updateTasks();
    bool anyRowInProgress() const;
    bool presentable() const { return !m_presentable || m_presentable(); }
    // Each says whether the rows' order or membership changed.
    bool takePhonePage(const SavedPhoneCallPage& page, bool more);
    bool takeVoicePage(const NativeVoiceSummaryPage& page, bool more);
    // A first page with the calls already shown, in their order: the changed ones are replaced in place.
    bool updatePhoneInPlace(const std::vector<SavedPhoneCall>& calls);
    void setIdentities(std::vector<NativeContactIdentityResult> identities);
    void rowsChanged();

    std::shared_ptr<CallHistoryClient> m_client;
    Clock& m_clock;
    std::function<bool()> m_presentable;

    std::optional<QString> m_token;
    ScenePhase m_phase = ScenePhase::active;
    bool m_shown = false;
    QString m_assistantName = QStringLiteral("Quibb");

    std::vector<SavedPhoneCall> m_phone;
    QHash<QString, qsizetype> m_phoneIndex;
    std::vector<NativeVoiceSummary> m_voice;
    QSet<QString> m_voiceIDs;
    QString m_query;
    QString m_filter = QStringLiteral("all");
    bool m_keypad = false;
    QString m_recipient;
    bool m_loading = false;
    bool m_phoneError = false;
    bool m_voiceError = false;
    bool m_hasMore = false;
    std::optional<QString> m_voiceCursor;
    int m_offset = 0;
    int m_revision = 0;
    Generation m_requests;
    std::optional<QString> m_lastLoadKey;
    std::vector<NativeContactIdentityResult> m_identities;
    QHash<QString, QString> m_contactNames;
    bool m_loadedMore = false;
    std::optional<ConversationCallDestination> m_selectedPhone;
    std::optional<QString> m_selectedLive;

    mutable std::vector<NativeCallRow> m_rows;
    mutable QHash<QString, qsizetype> m_rowIndex;
    mutable bool m_rowsDirty = true;
    quint64 m_rowsRevision = 0;
    quint64 m_layoutRevision = 0;
    std::vector<QString> m_updatedRows;

    KeyedTask m_loadTask;
    KeyedTask m_identityTask;
};

} // namespace tessary
