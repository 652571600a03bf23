#pragma once

#include "Tessary/features/google/ui/files/GoogleFileLibraryView.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/google/GoogleFileLibraryStore.h"

#include <QObject>

namespace tessary {

// One Google Drive, Docs, Sheets or Slides library, or a Drive folder: the library's store, its
// reads, and the folders and readers it opens. The library's view owns the screen.
class GoogleFileLibraryScreen : public QObject {
    Q_OBJECT
public:
    GoogleFileLibraryScreen(GoogleFilesContext context, NativeGoogleFileKind kind,
                            GoogleFileLibraryStore::Options options, QObject* parent = nullptr);

    GoogleFileLibraryStore& store() { return store_; }
    const GoogleFilesContext& context() const { return context_; }

    // The view came on screen or went: the keyed read follows it.
    void appear();
    void disappear();
    // The first page at once (the Refresh key, the session shown again, ended by `cancel`).
    void readAgain(CancellationToken cancel = {});
    // The next page, once the end of the list is in view.
    void more();
    // "Try again" under a failure; "Refresh files" and "Check again".
    void retry();
    void refreshFiles();
    // A link pasted in the open-by-link sheet.
    void openByLink(const QString& id);
    // A Drive folder of this library, for its view to own.
    GoogleFileLibraryScreen* openFolder(const NativeGoogleFile& folder) const;
    // The reader of the library's kind for a file.
    QWidget* openReader(NativeGoogleFileKind kind, const QString& id) const;

private:
    GoogleFilesContext context_;
    GoogleFileLibraryStore store_;
};

// The entry screens: one library of the kind at the top level, filter "all", no folder.
QWidget* makeGoogleFilesScreen(GoogleFilesContext context, NativeGoogleFileKind kind, qint64 externalRefresh,
                               QWidget* parent = nullptr);

} // namespace tessary
