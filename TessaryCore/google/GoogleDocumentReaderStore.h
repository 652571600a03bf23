#pragma once

#include "TessaryCore/google/GoogleEditorReaderStore.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

struct GoogleDocumentReading {
    using Record = NativeGoogleDocument;
    static QCoro::Task<Record> fetch(GoogleFilesClient& client, const QString& id, const QString& token)
    {
        return client.document(id, token);
    }
    static QString refreshFailed() { return QStringLiteral("Couldn’t refresh. Showing the last loaded version."); }
    static QString openFailed()
    {
        return QStringLiteral("Couldn’t open this document. Check Google access and try again.");
    }
};

// One Google Docs document: the chosen tab survives a refresh while the document still has it.
class GoogleDocumentReaderStore : public GoogleEditorReaderStore<GoogleDocumentReading> {
    Q_OBJECT
public:
    GoogleDocumentReaderStore(GoogleFilesClient& client, QString id, QString token, QObject* parent = nullptr);

    const std::optional<NativeGoogleDocument>& document() const { return record(); }
    const QString& tabID() const { return tabID_; }

    void setTabID(const QString& tabID) { assign(tabID_, tabID); }

    std::vector<const NativeGoogleDocument::Tab*> tabs() const;
    const NativeGoogleDocument::Tab* selectedTab() const;
    // The elements of the selected tab, else of the body.
    const std::vector<NativeGoogleDocument::Element>& shownElements() const;
    QString sectionTitle() const;
    // "Untitled document" only for a title without characters.
    QString shownTitle() const;

private:
    void received(const NativeGoogleDocument& fresh) override;

    QString tabID_;
};

} // namespace tessary
