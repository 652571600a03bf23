#pragma once

#include "TessaryCore/base/Generation.h"
#include "TessaryCore/health/AppleHealthRecords.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tessary {

class AppleHealthSync;
class KitSegmentedControl;

// Where this computer would offer a connection: how to connect Health on the phone, whose uploads
// then show here. "Done" runs `dismiss`.
class AppleHealthConnectView : public QWidget {
    Q_OBJECT
public:
    explicit AppleHealthConnectView(std::function<void()> dismiss, QWidget* parent = nullptr);
};

// The Health connection as the engine knows it: its state, what the backend holds and the
// uploaded records (unless `settingsOnly`), and the disconnect that deletes the synced data.
class AppleHealthView : public QWidget {
    Q_OBJECT
public:
    AppleHealthView(AppleHealthSync& engine, bool settingsOnly, std::function<void()> dismiss,
                    QWidget* parent = nullptr);

    // The disconnect after its confirmation (tests skip the dialog).
    void disconnectConfirmed();

protected:
    void showEvent(QShowEvent* event) override;

    // The summaries of a metric at an interval, as the engine reads them.
    void setSummaries(const QString& metric, const QString& grouping);

private:
    struct RowState {
        bool expanded = false;
        std::optional<AppleHealthRecord> detail;
        std::optional<QString> error;
    };
    void rebuild();
    void confirmDisconnect();
    QWidget* summariesSection();
    QWidget* recordRow(const AppleHealthRecord& record);
    void expand(const AppleHealthRecord& record, bool open);
    QCoro::Task<> loadSummaries();
    QCoro::Task<> loadDetail(QString sourceID, QString id);
    QCoro::Task<> syncAndRead();

    QPointer<AppleHealthSync> engine_;
    bool settingsOnly_;
    std::function<void()> dismiss_;
    QString family_;
    QString metric_;
    QString grouping_ = QStringLiteral("daily");
    std::vector<AppleHealthPoint> points_;
    std::optional<QString> metricError_;
    Generation summariesRun_;
    QHash<QString, RowState> rows_; // by source_id
    QWidget* body_ = nullptr;
    QVBoxLayout* layout_;
};

} // namespace tessary
