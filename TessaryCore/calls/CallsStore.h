#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/base/StoreRead.h"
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
// in progress, until the user loads more. Late answers are dropped for a newer load, session and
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
    void setPresentable(std::function<bool()> presentable) { presentable_ = std::move(presentable); }

    // ---- the user's actions ----
    // A new search empties the phone calls at once; voice conversations are searched here.
    void setQuery(QString query);
    void setFilter(QString filter);
    void retry();
    void loadMore();
    // Loads the first pages (`more` false) or the next page of each list that has one.
    QCoro::Task<> load(bool more, CancellationToken cancel = {});
    void setKeypad(bool shown);
    void setRecipient(QString text) { assign(recipient_, std::move(text)); }
    // A voice row opens its conversation, any other row the call sheet.
    void open(const NativeCallRow& row);
    void closeCall() { assign(selectedPhone_, std::optional<ConversationCallDestination>()); }
    void closeLive() { assign(selectedLive_, std::optional<QString>()); }

    // ---- state ----
    const std::vector<SavedPhoneCall>& phone() const { return phone_; }
    const std::vector<NativeVoiceSummary>& voice() const { return voice_; }
    const QString& query() const { return query_; }
    const QString& filter() const { return filter_; }
    bool keypad() const { return keypad_ && presentable(); }
    const QString& recipient() const { return recipient_; }
    bool loading() const { return read_.busy(); }
    bool phoneError() const { return phoneError_; }
    bool voiceError() const { return voiceError_; }
    bool hasMore() const { return hasMore_; }
    const std::optional<QString>& voiceCursor() const { return voiceCursor_; }
    int offset() const { return offset_; }
    int revision() const { return revision_; }
    const std::optional<QString>& lastLoadKey() const { return lastLoadKey_; }
    const std::vector<NativeContactIdentityResult>& identities() const { return identities_; }
    bool loadedMore() const { return loadedMore_; }
    std::optional<ConversationCallDestination> selectedPhone() const
    {
        return presentable() ? selectedPhone_ : std::nullopt;
    }
    const std::optional<QString>& selectedLive() const { return selectedLive_; }
    const QString& assistantName() const { return assistantName_; }

    // ---- derived ----
    // Every phone call and the voice conversations that match the search, in list order.
    const std::vector<NativeCallRow>& rows() const;
    // Moves whenever `rows` may have changed.
    quint64 rowsRevision() const { return rowsRevision_; }
    // Moves when rows come, go or change places; a row changed where it stands moves only `rowsRevision`
    // and is listed in `updatedRows` (by id, oldest first) until the next such move.
    quint64 layoutRevision() const { return layoutRevision_; }
    const std::vector<QString>& updatedRows() const { return updatedRows_; }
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
    bool presentable() const { return !presentable_ || presentable_(); }
    // Each says whether the rows' order or membership changed.
    bool takePhonePage(const SavedPhoneCallPage& page, bool more);
    bool takeVoicePage(const NativeVoiceSummaryPage& page, bool more);
    // A first page with the calls already shown, in their order: the changed ones are replaced in place.
    bool updatePhoneInPlace(const std::vector<SavedPhoneCall>& calls);
    void setIdentities(std::vector<NativeContactIdentityResult> identities);
    void rowsChanged();

    std::shared_ptr<CallHistoryClient> client_;
    Clock& clock_;
    std::function<bool()> presentable_;

    std::optional<QString> token_;
    ScenePhase phase_ = ScenePhase::active;
    bool shown_ = false;
    QString assistantName_ = QStringLiteral("Quibb");

    std::vector<SavedPhoneCall> phone_;
    QHash<QString, qsizetype> phoneIndex_;
    std::vector<NativeVoiceSummary> voice_;
    QSet<QString> voiceIDs_;
    QString query_;
    QString filter_ = QStringLiteral("all");
    bool keypad_ = false;
    QString recipient_;
    bool phoneError_ = false;
    bool voiceError_ = false;
    bool hasMore_ = false;
    std::optional<QString> voiceCursor_;
    int offset_ = 0;
    int revision_ = 0;
    std::optional<QString> lastLoadKey_;
    std::vector<NativeContactIdentityResult> identities_;
    QHash<QString, QString> contactNames_;
    bool loadedMore_ = false;
    std::optional<ConversationCallDestination> selectedPhone_;
    std::optional<QString> selectedLive_;

    mutable std::vector<NativeCallRow> rows_;
    mutable QHash<QString, qsizetype> rowIndex_;
    mutable bool rowsDirty_ = true;
    quint64 rowsRevision_ = 0;
    quint64 layoutRevision_ = 0;
    std::vector<QString> updatedRows_;

    KeyedTask loadTask_;
    KeyedTask identityTask_;
    StoreRead read_{this};
};

} // namespace tessary
