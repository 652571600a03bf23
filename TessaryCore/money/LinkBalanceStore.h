#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/money/LinkClient.h"
#include "TessaryCore/money/NativeWalletStore.h"

#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace tessary {

class Clock;

// Which set-up the balance card's sheet is for.
enum class NativeLinkBalanceSetupMode { setup, fund, limit };
QString setupModeName(NativeLinkBalanceSetupMode mode);
std::optional<NativeLinkBalanceSetupMode> setupModeNamed(QStringView name);

// The Link balance card's state: the balance of the connection generation the Link screen holds,
// read once per key (account, generation, revision) while the card is shown, the set-up sheet it
// presents, and after the user was sent to Link to finish a set-up, a watch that reads the
// balance every 5 seconds (at most 120 times) while the card is shown, the application active and
// its mini app presented, until the record changes. Main thread only.
class LinkBalanceStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds watchInterval{5};
    static constexpr int watchRounds = 120;

    struct Services {
        LinkClient* client = nullptr;
        Clock* clock = nullptr;
        // Opens an address outside the application.
        std::function<void(const QUrl&)> open;
        // Whether the mini app the card sits in is on screen (true outside one).
        std::function<bool()> presented;
    };

    // `embedded`: a Link screen receives the read state and refreshes the card itself.
    LinkBalanceStore(Services services, bool embedded, QObject* parent = nullptr);
    ~LinkBalanceStore() override;

    // ---- inputs ----
    void setToken(std::optional<QString> token);
    void setGeneration(std::optional<QString> generation);
    void setRevision(qint64 revision);
    void setActive(bool active);
    void setScenePhase(ScenePhase phase);
    // The hosting mini app was presented or hidden.
    void presentationChanged();

    // ---- state ----
    const std::optional<NativeLinkBalance>& snapshot() const { return snapshot_; }
    bool error() const { return read_.error().has_value(); }
    bool loading() const { return read_.busy(); }
    bool waiting() const { return waiting_; }
    // The sheet to show: none while the mini app is hidden.
    std::optional<NativeLinkBalanceSetupMode> setup() const;
    const QString& loadedKey() const { return loadedKey_; }
    const std::optional<QString>& generation() const { return generation_; }
    bool active() const { return active_; }
    bool embedded() const { return embedded_; }
    bool watching() const { return watching_; }
    QString loadKey() const;
    NativeLinkReadState readState() const;
    // The snapshot belongs to the generation the card was given.
    bool loaded() const { return snapshot_ && generation_ && *generation_ == snapshot_->generation; }

    // A refused balance read that means Link access is gone: 401, unauthorized, or 409 whose
    // "detail" names a lost connection or permission. A 409 body that is not that JSON is not.
    static bool accessLost(const std::exception_ptr& error);

    // ---- actions ----
    QCoro::Task<> load(CancellationToken cancel = {});
    // "Try again", scene activation of a card that stands alone: a load whatever the key.
    void retry();
    void present(NativeLinkBalanceSetupMode mode);
    void dismissSetup();
    // The verification step, when the record carries one that passes the host check.
    std::optional<QUrl> verificationURL() const;
    void openVerification();
    // The sheet's checked address, for the generation it was opened with: closes the sheet,
    // starts the watch and opens the address.
    void openSetup(const QUrl& url, const QString& generation);

signals:
    void readStateChanged(NativeLinkReadState state);

private:
    void syncLoad();
    void syncWatch();
    QCoro::Task<> watch(CancellationToken cancel);
    void clearSnapshot();
    void announce();
    bool isPresented() const { return !services_.presented || services_.presented(); }

    Services services_;
    bool embedded_;
    std::optional<QString> token_;
    std::optional<QString> generation_;
    qint64 revision_ = 0;
    bool active_ = false;
    ScenePhase phase_ = ScenePhase::active;

    QString loadedKey_;
    std::optional<NativeLinkBalance> snapshot_;
    bool waiting_ = false;
    std::optional<NativeLinkBalanceSetupMode> setup_;

    // Set while the store goes: a watch its cancellation resumes then touches nothing.
    bool closing_ = false;
    StoreRead read_{this};
    KeyedTask loadTask_;
    bool watching_ = false;
    CancellationToken watch_;
    NativeLinkReadState announced_ = NativeLinkReadState::loading;
};

} // namespace tessary
