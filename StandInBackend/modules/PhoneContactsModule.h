#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/HeldAnswers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <map>

namespace tessary::standin {

// The contacts directory: per account, each installation's last uploaded snapshot under its
// generation; the directory is built from those snapshots, searchable and paged. A withdraw or a
// disconnect really deletes.
class PhoneContactsModule : public StandInModule {
public:
    static constexpr int pageSize = 50;
    // One snapshot's body, as large as the application sends; past it, 413.
    static constexpr qsizetype maxSnapshotBytes = 16 * 1024 * 1024;

    struct Source {
        QUuid generation;
        qint64 revision = 0;
        QString access = QStringLiteral("full");
        QJsonArray contacts;
        QString updatedAt;
    };
    struct Account {
        bool connected = false;
        std::map<QUuid, Source> sources; // by installation
    };

    void install(StandInServer& server) override;

    const Account* account(const QUuid& user) const;
    // Snapshots accepted so far, for every account.
    int snapshotsAccepted = 0;
    // Requests held back until released, by method.
    HeldAnswers held;

private:
    Response status(const QUuid& user);
    Response connect(const Request& request);
    Response snapshot(const Request& request);
    Response withdraw(const Request& request);
    Response disconnect(const Request& request);
    Response directory(const Request& request);
    Response contact(const Request& request);
    // The directory's records, each identifier once, in upload order.
    QJsonArray records(const Account& account) const;

    StandInServer* server_ = nullptr;
    std::map<QUuid, Account> accounts_;
};

} // namespace tessary::standin
