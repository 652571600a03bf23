#pragma once

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/GoogleFileLibraryStore.h"

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

namespace tessary {

class AppState;
class GoogleFileLibraryScreen;
class MiniAppPageStack;
class MiniDesignAction;
class MiniDesignEmpty;
class GoogleFileListRows;
class NativeGoogleFilesFailure;
class NativeGoogleFilesSkeleton;

// What every Google files screen is handed and passes on unchanged.
struct GoogleFilesContext {
    GoogleFilesClient* client = nullptr;
    Clock* clock = nullptr;
    QString token;
    std::function<void(const QuibbHandoff&)> onAsk;
    std::function<void()> onManage;
    // Whether the hosting mini-app session is on screen; sheets ask only while it is.
    std::function<bool()> presented;
    // Read only for the assistant's name on the ask buttons.
    AppState* appState = nullptr;
};

// One Google Drive, Docs, Sheets or Slides library, or a Drive folder.
class GoogleFileLibraryView : public QWidget {
    Q_OBJECT
public:
    // The view owns `screen`.
    GoogleFileLibraryView(GoogleFileLibraryScreen* screen, MiniAppPageStack* navigation, QWidget* parent = nullptr);

    GoogleFileLibraryStore& model() { return model_; }
    QLabel* title() const { return title_; }
    QLineEdit* search() const { return search_; }
    QToolButton* options() const { return options_; }
    QAction* refreshAction() const { return refreshAction_; }
    QAbstractButton* openLinkButton() const { return openLink_; }
    QButtonGroup* filters() const { return filters_; }
    QListView* list() const { return list_; }
    GoogleFileListRows* listModel() const { return listModel_; }
    QLabel* email() const { return email_; }
    MiniDesignEmpty* unavailable() const { return unavailable_; }
    MiniDesignEmpty* connectBlock() const { return connect_; }
    QLabel* missingDrive() const { return missingDrive_; }
    NativeGoogleFilesSkeleton* skeleton() const { return skeleton_; }
    MiniDesignEmpty* empty() const { return empty_; }
    QLabel* incompleteNote() const { return incomplete_; }
    QLabel* sampleNote() const { return sample_; }
    QLabel* loadingMore() const { return loadingMore_; }
    QLabel* updating() const { return updating_; }
    NativeGoogleFilesFailure* failure() const { return failure_; }

    // The stack the library pushes its folders, readers and the open-by-link sheet onto.
    void setNavigation(MiniAppPageStack* navigation);
    // Opens the list row: a folder, or a file in its reader.
    void open(int row);
    // Reloads the first page at once (pull to refresh, the session shown again).
    void reload();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The Refresh key stands for pulling the list down.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    void loadMoreAtEnd();
    void openReader(const QString& id);
    void presentOpenLink();
    // Shows `page` on top of the stack; `onLeave` runs once the user goes back from it.
    void push(QWidget* page, std::function<void()> onLeave = {});
    void left();

    GoogleFileLibraryScreen& screen_;
    GoogleFilesContext context_;
    GoogleFileLibraryStore& model_;
    MiniAppPageStack* navigation_ = nullptr;
    // What runs when the stack goes below each depth this library pushed to.
    std::vector<std::pair<int, std::function<void()>>> leaves_;
    QPointer<QWidget> openLinkSheet_;
    QPointer<QWidget> reader_;
    std::optional<MiniAppLoadVisit::Outcome> reported_;

    QLabel* title_;
    QLineEdit* search_;
    QToolButton* options_;
    QAction* refreshAction_;
    QAbstractButton* openLink_;
    QLabel* email_;
    QWidget* unavailableBlock_;
    MiniDesignEmpty* unavailable_;
    QWidget* connectBlockHolder_;
    MiniDesignEmpty* connect_;
    QWidget* missingDriveBlock_;
    QLabel* missingDrive_;
    QWidget* filterRow_;
    QButtonGroup* filters_;
    NativeGoogleFilesSkeleton* skeleton_;
    QListView* list_;
    GoogleFileListRows* listModel_;
    MiniDesignEmpty* empty_;
    QLabel* incomplete_;
    QLabel* sample_;
    QLabel* loadingMore_;
    QLabel* updating_;
    NativeGoogleFilesFailure* failure_;
};

} // namespace tessary
