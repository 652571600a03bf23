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
    const std::optional<qint64>& selectedTabID() const { return m_selectedTab; }
    const QString& cells() const { return m_cells; }
    const QString& input() const { return m_input; }
    const std::optional<QString>& validation() const { return m_validation; }

    std::optional<NativeGoogleSheetTab> selectedTab() const;
    void setInput(const QString& input) { assign(m_input, input); }
    // The user chose another tab: its default range is applied.
    void selectTab(qint64 sheetID);
    // The range field submitted, or "View".
    void applyRange();

    // The grid's identity: a new one loads afresh.
    QString gridKey() const;

private:
    void received(const NativeGoogleWorkbook& fresh) override;

    std::optional<qint64> m_selectedTab;
    QString m_cells = QStringLiteral("A1:H50");
    QString m_input = QStringLiteral("A1:H50");
    std::optional<QString> m_validation;
};

// The values of one range of one tab; one load at a time.
class GoogleSheetGridStore : public GoogleReaderPartStore {
    Q_OBJECT
public:
    static constexpr qsizetype maxTabLength = 150;
    static constexpr qsizetype maxRows = 200;

    GoogleSheetGridStore(GoogleFilesClient& client, QString id, QString tab, QString cells, QString token,
                         std::function<void()> onAccessLost, QObject* parent = nullptr);

    const std::optional<NativeGoogleSheetValues>& values() const { return m_values; }
    std::optional<NativeGoogleFilesInput::Bounds> bounds() const { return NativeGoogleFilesInput::range(m_cells); }
    QString title() const { return NativeGoogleFilesInput::quotedRange(m_tab, m_cells); }
    QString errorText() const;
    QCoro::Task<> load(CancellationToken cancel = {});

private:
    GoogleFilesClient& m_client;
    const QString m_id;
    const QString m_tab;
    const QString m_cells;
    const QString m_token;
    std::optional<NativeGoogleSheetValues> m_values;
};

} // namespace tessary
