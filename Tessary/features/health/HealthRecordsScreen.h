#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/health/HealthReader.h"

#include <QCoroTask>

#include <optional>

namespace tessary {

class HealthRecordsView;

// The account's Health records, narrowed to one family and searched over what is loaded: the
// Records tab's read. Its key is the account, the family and the reader's refresh; further pages
// come in as records added at the end, and every other change of what is shown starts the rows over.
class HealthRecordsScreen : public RowsNotifier, public MiniAppRead {
    Q_OBJECT
public:
    explicit HealthRecordsScreen(HealthServices services, QObject* parent = nullptr);

    // The Records tab over a screen of its own, which it owns.
    static HealthRecordsView* page(HealthServices services, QWidget* parent = nullptr);

    // Nothing is read before the reader's status arrived.
    QString readKey() const override { return statusSet_ ? loadKey() : QString(); }
    bool hasRead(const QString& key) const override { return !statusSet_ || completedLoadKey_ == key; }
    void read(bool again, CancellationToken cancel) override;

    void setStatus(const NativeHealthStatus& status, qint64 refresh);
    void setFamily(const QString& family);
    void setSearch(const QString& search);
    // Reads the page at `offset`: 0 starts over, another offset pages on once this family has a page.
    void readPage(qint64 offset, CancellationToken cancel = {});

    QString loadKey() const;
    const QString& family() const { return family_; }
    const QString& search() const { return search_; }
    const std::optional<QString>& timezone() const { return timezone_; }
    const HealthRecordList& list() const { return list_; }
    const std::optional<QString>& error() const { return read_.error(); }
    bool loading() const { return read_.busy(); }
    const QString& loadedFamily() const { return loadedFamily_; }
    // The family's first page answered for what is asked now.
    bool completed() const { return completedLoadKey_ == loadKey(); }

private:
    QCoro::Task<> fetch(qint64 offset, CancellationToken cancel);
    void showAgain();

    HealthServices services_;
    std::optional<QString> timezone_;
    qint64 refresh_ = 0;
    bool statusSet_ = false;
    QString family_;
    QString search_;
    HealthRecordList list_;
    QString loadedFamily_;
    QString completedLoadKey_;
    // The page belongs to the session's token and the family shown when it was asked for.
    StoreRead read_{this};
};

} // namespace tessary
