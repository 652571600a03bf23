#pragma once

#include "TessaryCore/base/Generation.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tessary {

class MiniAppDetailPage;
class PhoneContactSync;

// One synced contact, read-only, trusted only for the directory version it was fetched for: a new
// version fetches it again, a directory no longer connected shows it as no longer shared.
class PhoneContactDetailView : public QWidget {
    Q_OBJECT
public:
    PhoneContactDetailView(PhoneContactSync& sync, QString identifier, QWidget* parent = nullptr);

    enum class State { loading, shown, failed, unavailable };
    State state() const;
    const std::optional<PhoneContactRecord>& fetched() const { return fetched_; }
    const std::optional<QString>& error() const { return error_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The record when it belongs to the store's current version and the directory is connected.
    const PhoneContactRecord* current() const;
    void follow();
    QCoro::Task<> load();
    void render();

    PhoneContactSync& sync_;
    QString identifier_;
    std::optional<PhoneContactRecord> fetched_;
    std::optional<qint64> loadedVersion_;
    bool loading_ = true;
    std::optional<QString> error_;
    // The run that may set the page: a new version, or the page hidden, ends the one before.
    Generation run_;
    std::optional<qint64> runVersion_;
    MiniAppDetailPage* page_ = nullptr;
    QWidget* content_ = nullptr;
    State shownState_ = State::loading;
    const PhoneContactRecord* shownRecord_ = nullptr;
    bool drawn_ = false;
};

} // namespace tessary
