#pragma once

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "TessaryCore/health/AppleHealthRecords.h"

#include <QWidget>

class QVBoxLayout;

namespace tessary {

class HealthRecordDetailScreen;

// One Health record's page: the listed copy at once, then the backend's current copy in its place,
// as its screen holds them.
class NativeHealthRecordView : public MiniAppScrollPage {
    Q_OBJECT
public:
    explicit NativeHealthRecordView(HealthRecordDetailScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("Health record"); }
    HealthRecordDetailScreen& screen() const { return screen_; }

private:
    void rebuild();

    HealthRecordDetailScreen& screen_;
};

} // namespace tessary
