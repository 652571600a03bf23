#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/health/AppleHealthRecords.h"

#include <QCoroTask>

#include <optional>

namespace tessary {

class NativeHealthRecordView;

// One Health record: the listed copy at once, then the backend's current copy in its place. The
// record page's read: its key is the account and the record.
class HealthRecordDetailScreen : public MiniAppScreen {
    Q_OBJECT
public:
    HealthRecordDetailScreen(AppleHealthRecord record, std::optional<QString> timezone, HealthServices services,
                             QObject* parent = nullptr);

    // The record's page over a screen of its own, which it owns.
    static NativeHealthRecordView* page(AppleHealthRecord record, std::optional<QString> timezone,
                                        HealthServices services);

    QString readKey() const override;
    bool hasRead(const QString& key) const override { return readKey_ == key; }
    void read(bool again, CancellationToken cancel) override;

    // Asks for the current copy; a newer load supersedes an older one.
    QCoro::Task<> loadDetail(CancellationToken cancel = {});
    void ask();

    const AppleHealthRecord& record() const { return record_; }
    const std::optional<QString>& timezone() const { return timezone_; }
    const HealthServices& services() const { return services_; }
    const AppleHealthRecord& displayed() const { return detail_ ? *detail_ : record_; }
    const std::optional<AppleHealthRecord>& detail() const { return detail_; }
    const std::optional<QString>& error() const { return error_; }

private:
    AppleHealthRecord record_;
    std::optional<QString> timezone_;
    HealthServices services_;
    std::optional<AppleHealthRecord> detail_;
    // The current copy's read; its failure shows as the page's own error, kept through a refresh.
    StoreRead read_{this};
    std::optional<QString> error_;
    QString readKey_;
};

} // namespace tessary
