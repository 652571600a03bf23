#pragma once

#include "Tessary/features/google/ui/files/GoogleFileLibraryView.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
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
class GoogleReaderScreen : public MiniAppScreen {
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

// A reader's screen over its store: the page reads the file on each appearance, and refresh or
// "Try again" reads it again.
template <typename Store, auto load = &Store::load>
class GoogleStoreReaderScreen : public GoogleReaderScreen {
public:
    Store& store() { return store_; }
    QString readKey() const override { return readKeyFor(store_.id()); }
    void read(bool, CancellationToken cancel) override { (store_.*load)(std::move(cancel)); }
    // Pull to refresh and "Try again".
    void readAgain() { (store_.*load)({}); }

protected:
    GoogleStoreReaderScreen(GoogleFilesContext context, QString id, QObject* parent)
        : GoogleReaderScreen(std::move(context), parent), store_(*context_.client, std::move(id), context_.token)
    {
    }

private:
    Store store_;
};

// One Drive file's details and preview.
class DriveFileReaderScreen : public GoogleStoreReaderScreen<DriveFileReaderStore, &DriveFileReaderStore::loadDetails> {
    Q_OBJECT
public:
    DriveFileReaderScreen(GoogleFilesContext context, QString id, QObject* parent = nullptr);
};

// One Google Docs document.
class GoogleDocumentReaderScreen : public GoogleStoreReaderScreen<GoogleDocumentReaderStore> {
    Q_OBJECT
public:
    GoogleDocumentReaderScreen(GoogleFilesContext context, QString id, QObject* parent = nullptr);
};

// A part of a reader with its own read (a grid, a slide's picture): read on an appearance unless
// it was read for this session, and again on a retry. The part's view owns it.
template <typename Store>
class GoogleReaderPartScreen : public QObject {
public:
    Store& store() { return store_; }
    const GoogleFilesContext& context() const { return context_; }
    // The part came on screen.
    void shown()
    {
        if (task_.moveTo(context_.token))
            store_.load(task_.token());
    }
    void readAgain() { store_.load(); }

protected:
    // `what` names the part to its store: the file id and what in the file.
    template <typename... What>
    GoogleReaderPartScreen(GoogleFilesContext context, std::function<void()> onAccessLost, QObject* parent,
                           What... what)
        : QObject(parent), context_(std::move(context)),
          store_(*context_.client, std::move(what)..., context_.token, std::move(onAccessLost))
    {
    }

    GoogleFilesContext context_;
    Store store_;
    KeyedTask task_;
};

// One range of one tab: its values read once per appearance for the session.
class GoogleSheetGridScreen : public GoogleReaderPartScreen<GoogleSheetGridStore> {
    Q_OBJECT
public:
    GoogleSheetGridScreen(GoogleFilesContext context, QString id, QString tab, QString cells,
                          std::function<void()> onAccessLost, QObject* parent = nullptr);
};

// One workbook: its tabs and the grid of the chosen range.
class GoogleSheetReaderScreen : public GoogleStoreReaderScreen<GoogleSheetReaderStore> {
    Q_OBJECT
public:
    GoogleSheetReaderScreen(GoogleFilesContext context, QString id, QObject* parent = nullptr);
    // The grid of a range, for its view to own.
    GoogleSheetGridScreen* openGrid(QString spreadsheet, QString tab, QString cells,
                                    std::function<void()> onAccessLost) const;
};

// One slide's picture: its address read on each appearance, then the picture fetched without the
// session.
class GoogleSlideThumbnailScreen : public GoogleReaderPartScreen<GoogleSlideThumbnailStore> {
    Q_OBJECT
public:
    GoogleSlideThumbnailScreen(GoogleFilesContext context, QString id, QString pageID,
                               std::function<void()> onAccessLost, QObject* parent = nullptr);
    void hidden();
    // Fetches the picture at `url`; a newer fetch replaces one in flight.
    void fetch(const QUrl& url);

signals:
    void pictureLoaded(const QUrl& from, const QImage& image);
    void pictureFailed(const QUrl& from);

private:
    QPointer<MiniAppImageLoader> loader_;
};

// One presentation: its slides and the chosen slide's picture.
class GoogleSlidesReaderScreen : public GoogleStoreReaderScreen<GoogleSlidesReaderStore> {
    Q_OBJECT
public:
    GoogleSlidesReaderScreen(GoogleFilesContext context, QString id, QObject* parent = nullptr);
    // The picture of a slide, for its view to own.
    GoogleSlideThumbnailScreen* openThumbnail(QString presentation, QString pageID,
                                              std::function<void()> onAccessLost) const;
};

// The reader of the library's kind for one file id; the file's type plays no part.
QWidget* makeGoogleFileReader(const GoogleFilesContext& context, NativeGoogleFileKind kind, const QString& id,
                              QWidget* parent = nullptr);

} // namespace tessary
