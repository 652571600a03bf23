#pragma once

#include "Tessary/features/google/ui/files/GoogleFileLibraryView.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/google/DriveFileReaderStore.h"
#include "TessaryCore/google/GoogleDocumentReaderStore.h"
#include "TessaryCore/google/GoogleSheetReaderStore.h"
#include "TessaryCore/google/GoogleSlidesReaderStore.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace tessary {

class MiniAppImageLoader;

// What every reader of a Google file shares: the context it was opened with and the assistant's
// name on its ask button. A reader's page reads its file on each appearance.
class GoogleReaderScreen : public QObject, public MiniAppRead {
    Q_OBJECT
public:
    const GoogleFilesContext& context() const { return context_; }
    QString assistantName() const;
    // Runs `apply` with the assistant's new name while `receiver` lives.
    void followAssistantName(QObject* receiver, std::function<void(const QString&)> apply) const;

    bool hasRead(const QString&) const override { return false; }

protected:
    GoogleReaderScreen(GoogleFilesContext context, QObject* parent);
    QString readKeyFor(const QString& id) const { return context_.token + u':' + id; }

    GoogleFilesContext context_;
};

// One Drive file's details and preview.
class DriveFileReaderScreen : public GoogleReaderScreen {
    Q_OBJECT
public:
    DriveFileReaderScreen(GoogleFilesContext context, QString id, QObject* parent = nullptr);
    DriveFileReaderStore& store() { return store_; }
    QString readKey() const override { return readKeyFor(store_.id()); }
    void read(bool again, CancellationToken cancel) override;
    // Pull to refresh and "Try again".
    void readAgain();

private:
    DriveFileReaderStore store_;
};

// One Google Docs document.
class GoogleDocumentReaderScreen : public GoogleReaderScreen {
    Q_OBJECT
public:
    GoogleDocumentReaderScreen(GoogleFilesContext context, QString id, QObject* parent = nullptr);
    GoogleDocumentReaderStore& store() { return store_; }
    QString readKey() const override { return readKeyFor(store_.id()); }
    void read(bool again, CancellationToken cancel) override;
    void readAgain();

private:
    GoogleDocumentReaderStore store_;
};

// One range of one tab: its values read once per appearance for the session.
class GoogleSheetGridScreen : public QObject {
    Q_OBJECT
public:
    GoogleSheetGridScreen(GoogleFilesContext context, QString id, QString tab, QString cells,
                          std::function<void()> onAccessLost, QObject* parent = nullptr);
    GoogleSheetGridStore& store() { return store_; }
    const GoogleFilesContext& context() const { return context_; }
    // The grid came on screen: the values are read unless they were for this session.
    void shown();
    void readAgain();

private:
    GoogleFilesContext context_;
    GoogleSheetGridStore store_;
    KeyedTask task_;
};

// One workbook: its tabs and the grid of the chosen range.
class GoogleSheetReaderScreen : public GoogleReaderScreen {
    Q_OBJECT
public:
    GoogleSheetReaderScreen(GoogleFilesContext context, QString id, QObject* parent = nullptr);
    GoogleSheetReaderStore& store() { return store_; }
    QString readKey() const override { return readKeyFor(store_.id()); }
    void read(bool again, CancellationToken cancel) override;
    void readAgain();
    // The grid of a range, for its view to own.
    GoogleSheetGridScreen* openGrid(QString spreadsheet, QString tab, QString cells,
                                    std::function<void()> onAccessLost) const;

private:
    GoogleSheetReaderStore store_;
};

// One slide's picture: its address read on each appearance, then the picture fetched without the
// session.
class GoogleSlideThumbnailScreen : public QObject {
    Q_OBJECT
public:
    GoogleSlideThumbnailScreen(GoogleFilesContext context, QString id, QString pageID,
                               std::function<void()> onAccessLost, QObject* parent = nullptr);
    GoogleSlideThumbnailStore& store() { return store_; }
    void shown();
    void hidden();
    void readAgain();
    // Fetches the picture at `url`; a newer fetch replaces one in flight.
    void fetch(const QUrl& url);

signals:
    void pictureLoaded(const QUrl& from, const QImage& image);
    void pictureFailed(const QUrl& from);

private:
    GoogleFilesContext context_;
    GoogleSlideThumbnailStore store_;
    KeyedTask task_;
    QPointer<MiniAppImageLoader> loader_;
};

// One presentation: its slides and the chosen slide's picture.
class GoogleSlidesReaderScreen : public GoogleReaderScreen {
    Q_OBJECT
public:
    GoogleSlidesReaderScreen(GoogleFilesContext context, QString id, QObject* parent = nullptr);
    GoogleSlidesReaderStore& store() { return store_; }
    QString readKey() const override { return readKeyFor(store_.id()); }
    void read(bool again, CancellationToken cancel) override;
    void readAgain();
    // The picture of a slide, for its view to own.
    GoogleSlideThumbnailScreen* openThumbnail(QString presentation, QString pageID,
                                              std::function<void()> onAccessLost) const;

private:
    GoogleSlidesReaderStore store_;
};

// The reader of the library's kind for one file id; the file's type plays no part.
QWidget* makeGoogleFileReader(const GoogleFilesContext& context, NativeGoogleFileKind kind, const QString& id,
                              QWidget* parent = nullptr);

} // namespace tessary
