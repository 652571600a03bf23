#pragma once

#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/contacts/AddressBookProvider.h"
#include "TessaryCore/contacts/PhoneContactReading.h"
#include "TessaryCore/contacts/PhoneContactRecords.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QUuid>

#include <exception>
#include <optional>

class QSettings;

namespace tessary {

class PhoneContactsClient;

// Binds this installation's address book to the signed-in account's contacts directory: uploads
// one full snapshot per installation, withdraws it when access is lost, and pages through the
// synced directory. Main thread only; results of work begun under an older binding are dropped.
// Every edit of the directory's contacts names its rows (rowsChanged) before `changed`.
class PhoneContactSync : public RowsNotifier {
    Q_OBJECT
public:
    static constexpr const char* installationKey = "phoneContactsInstallation";
    static constexpr const char* accountKeyPrefix = "phoneContacts.production.";
    static constexpr const char* deniedText = "Choose an address book or a vCard file, then try again.";

    PhoneContactSync(PhoneContactsClient& api, AddressBookProvider& provider, PhoneContactReading& reader,
                     QSettings& defaults, QObject* parent = nullptr);

    void configure(std::optional<QString> token, std::optional<QUuid> userID);
    QCoro::Task<> sync();
    QCoro::Task<> connect();
    QCoro::Task<bool> disconnect();
    QCoro::Task<> loadDirectory(QString query, bool append);
    // One synced contact; none when the answer is stale or the directory is not connected.
    QCoro::Task<std::optional<PhoneContactRecord>> fetchContact(QString identifier);

    QUuid installationID();
    std::optional<PhoneContactSource> currentSource();
    bool isConnectedOnThisDevice();

    const std::optional<QString>& token() const { return token_; }
    const std::optional<QString>& accountKey() const { return accountKey_; }
    qint64 epoch() const { return epoch_; }
    qint64 directoryVersion() const { return directoryVersion_; }
    const QString& directoryQuery() const { return directoryQuery_; }
    qint64 directoryOffset() const { return directoryOffset_; }
    bool hasMore() const { return hasMore_; }
    bool directoryLoading() const { return directoryLoading_; }
    bool refreshPending() const { return refreshPending_; }
    const std::optional<QUuid>& generation() const { return generation_; }
    const std::optional<PhoneContactStatus>& status() const { return status_; }
    bool busy() const { return busy_; }
    // A connect waits on the user's answer to the access request (busy, but nothing read yet).
    bool awaitingAccess() const { return awaitingAccess_; }
    const std::vector<PhoneContactRecord>& contacts() const { return contacts_; }
    const std::optional<QDateTime>& lastSyncedAt() const { return lastSyncedAt_; }
    qint64 syncVersion() const { return syncVersion_; }
    const std::optional<QString>& error() const { return error_; }
    // What the last accepted upload left out: contacts too large to read, and entries of a chosen
    // folder that were not read.
    qsizetype skippedContacts() const { return skippedContacts_; }
    qsizetype skippedFiles() const { return skippedFiles_; }

    // The text a failure leaves in `error`: its description as plain text, cut to a length a
    // screen can show (a proxy's error page arrives as an HTTP body).
    static QString failureText(const std::exception_ptr& failure);
    static constexpr qsizetype maxErrorGraphemes = 300;

private:
    void finishSync(qint64 epoch);
    void finishAction(qint64 epoch);
    void storeGeneration(std::optional<QUuid> generation);
    void setError(std::optional<QString> error);
    void setBusy(bool busy);
    void setStatus(std::optional<PhoneContactStatus> status);
    void setSkipped(qsizetype contacts, qsizetype files);
    void clearDirectory();
    // Empties the directory's contacts, naming the rows that went; reports whether any did.
    bool clearContacts();
    void notify() { emit changed(); }

    PhoneContactsClient& api_;
    AddressBookProvider& provider_;
    PhoneContactReading& reader_;
    QSettings& defaults_;

    std::optional<QString> token_;
    std::optional<QString> accountKey_;
    Generation epoch_;
    Generation directoryRequest_;
    QString directoryQuery_;
    qint64 directoryOffset_ = 0;
    Generation directoryVersion_;
    bool hasMore_ = false;
    bool directoryLoading_ = false;
    bool refreshPending_ = false;
    std::optional<QUuid> generation_;
    std::optional<PhoneContactStatus> status_;
    bool busy_ = false;
    bool awaitingAccess_ = false;
    std::vector<PhoneContactRecord> contacts_;
    std::optional<QDateTime> lastSyncedAt_;
    qint64 syncVersion_ = 0;
    std::optional<QString> error_;
    qsizetype skippedContacts_ = 0;
    qsizetype skippedFiles_ = 0;
};

} // namespace tessary
