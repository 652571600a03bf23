/*
 * Connects a file library's view to its store and builds the top-level library page. The screen
 * passes the view's calls on to the store, which does the reading, and makes the screens for
 * subfolders and the widgets for single files from its own context. makeGoogleFilesScreen() joins
 * screen, view and page stack.
 */
#include "Tessary/features/google/GoogleFileScreens.h"

#include "Tessary/features/google/ui/files/GoogleFileReaders.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"

namespace tessary {

// The store is built from `context_`, not from the moved-from parameter, so `context_` must stay
// declared before `store_`.
GoogleFileLibraryScreen::GoogleFileLibraryScreen(GoogleFilesContext context, NativeGoogleFileKind kind,
                                                 GoogleFileLibraryStore::Options options, QObject* parent)
    : QObject(parent), context_(std::move(context)),
      store_(*context_.client, *context_.clock, kind, context_.token, std::move(options))
{
}

void GoogleFileLibraryScreen::appear()
{
    store_.appear();
}

void GoogleFileLibraryScreen::disappear()
{
    store_.disappear();
}

void GoogleFileLibraryScreen::readAgain(CancellationToken cancel)
{
    store_.load(QString(), std::move(cancel));
}

void GoogleFileLibraryScreen::more()
{
    store_.loadMore();
}

void GoogleFileLibraryScreen::retry()
{
    store_.retry();
}

void GoogleFileLibraryScreen::refreshFiles()
{
    store_.refreshFiles();
}

void GoogleFileLibraryScreen::openByLink(const QString& id)
{
    store_.openByLink(id);
}

GoogleFileLibraryScreen* GoogleFileLibraryScreen::openFolder(const NativeGoogleFile& folder) const
{
    // A folder starts with this library's current filter and refresh value, so a filter set here
    // still holds one level down. Its kind is always drive.
    GoogleFileLibraryStore::Options options{folder.id, folder.name, store_.filter(), store_.externalRefresh()};
    return new GoogleFileLibraryScreen(context_, NativeGoogleFileKind::drive, std::move(options));
}

QWidget* GoogleFileLibraryScreen::openReader(NativeGoogleFileKind kind, const QString& id) const
{
    return makeGoogleFileReader(context_, kind, id);
}

QWidget* makeGoogleFilesScreen(GoogleFilesContext context, NativeGoogleFileKind kind, qint64 externalRefresh,
                               QWidget* parent)
{
    // Only the refresh value is set; the folder fields stay at their defaults, which makes this
    // the top level.
    GoogleFileLibraryStore::Options options;
    options.externalRefresh = externalRefresh;
    auto* screen = new GoogleFileLibraryScreen(std::move(context), kind, std::move(options));
    auto* library = new GoogleFileLibraryView(screen, nullptr);
    auto* navigation = new MiniAppPageStack(library, library->windowTitle(), parent);
    // Library and stack need each other: the stack takes the finished library, so the library
    // learns of its navigation afterwards.
    library->setNavigation(navigation);
    // A closed connection sheet of the router asks the library to read again.
    if (auto* router = qobject_cast<NativeFeatureDestinationView*>(parent))
        QObject::connect(router, &NativeFeatureDestinationView::externalRefreshChanged, library,
                         [library](qint64 value) { library->model().setExternalRefresh(value); });
    return navigation;
}

} // namespace tessary
