#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/google/GoogleFilesClient.h"
#include "TessaryCore/google/GoogleEditorReaderStore.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

struct GoogleSheetReading {
    using Record = NativeGoogleWorkbook;
    static QCoro::Task<Record> fetch(GoogleFilesClient& client, const QString& id, const QString& token)
    {
        return client.workbook(id, token);
    }
    static QString refreshFailed()
    {
        return QStringLiteral("Couldn’t refresh this workbook. Loaded details are kept here.");
    }
    static QString openFailed() { return QStringLiteral("Couldn’t open this workbook. Check access and try again."); }
    static QString accessChanged()
    {
        return QStringLiteral("Google access changed. Restore access to view this workbook.");
    }
};

// One workbook: its readable tabs, the applied A1 range and the range typed, checked against
// the A1 form and the tab's grid before anything is asked. Main thread only.
class GoogleSheetReaderStore : public GoogleEditorReaderStore<GoogleSheetReading> {
    Q_OBJECT
public:
    GoogleSheetReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent = nullptr);

    const std::optional<NativeGoogleWorkbook>& workbook() const { return record(); }
    const std::optional<qint64>& selectedTabID() const { return selectedTab_; }
    const QString& cells() const { return cells_; }
    const QString& input() const { return input_; }
    const std::optional<QString>& validation() const { return validation_; }

    std::optional<NativeGoogleSheetTab> selectedTab() const;
    void setInput(const QString& input) { assign(input_, input); }
    // The user chose another tab: its default range is applied.
    void selectTab(qint64 sheetID);
    // The range field submitted, or "View".
    void applyRange();

    // The grid's identity: a new one loads afresh.
    QString gridKey() const;

private:
    void received(const NativeGoogleWorkbook& fresh) override;

    std::optional<qint64> selectedTab_;
    QString cells_ = QStringLiteral("A1:H50");
    QString input_ = QStringLiteral("A1:H50");
    std::optional<QString> validation_;
};

// The values of one range of one tab; one load at a time.
class GoogleSheetGridStore : public GoogleReaderPartStore {
    Q_OBJECT
public:
    static constexpr qsizetype maxTabLength = 150;
    static constexpr qsizetype maxRows = 200;

    GoogleSheetGridStore(GoogleFilesClient& client, QString id, QString tab, QString cells, QString token,
                         std::function<void()> onAccessLost, QObject* parent = nullptr);

    const std::optional<NativeGoogleSheetValues>& values() const { return values_; }
    std::optional<NativeGoogleFilesInput::Bounds> bounds() const { return NativeGoogleFilesInput::range(cells_); }
    QString title() const { return NativeGoogleFilesInput::quotedRange(tab_, cells_); }
    QString errorText() const;
    QCoro::Task<> load(CancellationToken cancel = {});

private:
    GoogleFilesClient& client_;
    const QString id_;
    const QString tab_;
    const QString cells_;
    const QString token_;
    std::optional<NativeGoogleSheetValues> values_;
};

} // namespace tessary
