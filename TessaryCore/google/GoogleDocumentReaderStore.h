#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/google/GoogleFilesClient.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// One Google Docs document: the newest load wins, the chosen tab survives a refresh while the
// document still has it, and loss of Google access clears what is shown. Main thread only.
class GoogleDocumentReaderStore : public ChangeNotifier {
    Q_OBJECT
public:
    GoogleDocumentReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent = nullptr);

    const QString& id() const { return m_id; }
    const std::optional<NativeGoogleDocument>& document() const { return m_document; }
    const QString& tabID() const { return m_tabID; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    // Moves on with every document received.
    qint64 version() const { return m_version; }

    void setTabID(const QString& tabID) { assign(m_tabID, tabID); }
    QCoro::Task<> load(CancellationToken cancel = {});

    std::vector<const NativeGoogleDocument::Tab*> tabs() const;
    const NativeGoogleDocument::Tab* selectedTab() const;
    // The elements of the selected tab, else of the body.
    const std::vector<NativeGoogleDocument::Element>& shownElements() const;
    QString sectionTitle() const;
    // "Untitled document" only for a title without characters.
    QString shownTitle() const;

private:
    GoogleFilesClient& m_client;
    const QString m_id;
    const QString m_token;
    std::optional<NativeGoogleDocument> m_document;
    QString m_tabID;
    bool m_loading = false;
    std::optional<QString> m_error;
    Generation m_request;
    qint64 m_version = 0;
};

} // namespace tessary
