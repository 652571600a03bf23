#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/base/ScenePhase.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

namespace tessary {

class Clock;
class NativeSMSNumberStore;

// What the SMS connection page keeps beside the shared number store: whether the number was copied
// since it last changed, and the ten-second poll while texting activates. Main thread only.
class SmsConnectionStore : public ChangeNotifier {
    Q_OBJECT
public:
    // What the status slot of the page offers.
    enum class Slot { none, unconfirmedFootnote, managePending, unavailableFootnote, activate };

    SmsConnectionStore(NativeSMSNumberStore& store, Clock& clock, std::function<std::optional<QString>()> tokens,
                       std::function<ScenePhase()> phase, QObject* parent = nullptr);
    ~SmsConnectionStore() override;

    NativeSMSNumberStore& store() const { return *store_; }
    bool copied() const { return copied_; }
    Slot slot() const;
    bool showsRefreshTexting() const;
    bool showsManage() const;
    bool openIsPrimary() const;

    void start();
    void stop();
    QCoro::Task<> load();
    QCoro::Task<> activate();
    // The number went on the clipboard.
    void numberCopied();

private:
    void storeChanged();

    QPointer<NativeSMSNumberStore> store_;
    Clock& clock_;
    std::function<std::optional<QString>()> tokens_;
    std::function<ScenePhase()> phase_;
    bool copied_ = false;
    bool started_ = false;
    bool seenNumber_ = false;
    std::optional<QString> number_;
    KeyedTask session_;
    KeyedTask poll_;
};

} // namespace tessary
