#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/health/AppleHealthRecords.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace tessary {

class MiniAppDetailPage;

// One Health record: the listed copy at once, then the backend's current copy in its place.
class NativeHealthRecordView : public QWidget {
    Q_OBJECT
public:
    NativeHealthRecordView(AppleHealthRecord record, std::optional<QString> timezone, NativeHealthServices services,
                           QWidget* parent = nullptr);

    // Asks for the current copy; a newer load supersedes an older one.
    QCoro::Task<> loadDetail();
    void ask();

    const AppleHealthRecord& displayed() const { return detail_ ? *detail_ : record_; }
    const std::optional<AppleHealthRecord>& detail() const { return detail_; }
    const std::optional<QString>& error() const { return error_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    AppleHealthRecord record_;
    std::optional<QString> timezone_;
    NativeHealthServices services_;
    std::optional<AppleHealthRecord> detail_;
    Generation detailRequest_;
    std::optional<QString> error_;
    bool loaded_ = false;
    QWidget* content_ = nullptr;
    QVBoxLayout* layout_;
};

} // namespace tessary
