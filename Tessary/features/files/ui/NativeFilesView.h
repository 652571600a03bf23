#pragma once

#include "Tessary/features/files/FilesStore.h"
#include "Tessary/features/files/ui/NativeFileDetailView.h"
#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QGridLayout;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tessary {

class FilesSession;
class KitTextButton;
class MiniDesignAction;
class MiniDesignLabel;

// The account's file library: every file shared in any chat or made by the assistant, in one grid,
// with a debounced search, type filters and paging. A tile opens the file's detail over the list.
// Its screen (FilesScreen::make) pages and reloads the list when asked.
class NativeFilesView : public QWidget {
    Q_OBJECT
public:
    // Takes the store over; `session` outlives the view.
    NativeFilesView(FilesStore* store, FilesSession* session, std::function<void(const QuibbHandoff&)> onAsk,
                    QWidget* parent = nullptr);

    FilesStore& model() const { return *model_; }
    // Whether the hosting mini app shows now (for the detail's confirmation); always when unset.
    void setPresented(std::function<bool()> presented) { presented_ = std::move(presented); }

    QLineEdit* searchField() const { return search_; }
    QAbstractButton* filterChip(const QString& label) const;
    MiniDesignLabel* headerLabel() const { return header_; }
    // The tiles shown, in order.
    QList<QWidget*> tiles() const { return tiles_; }
    MiniDesignAction* loadMoreAction() const { return loadMore_; }
    QWidget* errorBlock() const { return errorBlock_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* loadingPlaceholder() const { return placeholder_; }
    QWidget* refreshingRow() const { return refreshing_; }
    NativeFileDetailView* detail() const { return detail_; }
    // Opens a file's detail, as its tile does.
    void openDetail(const NativeRetainedFile& file);
    void closeDetail();

signals:
    // "Load more files".
    void moreWanted();
    // "Try again", or a file's detail changed the library.
    void refreshWanted();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void rebuildGrid();
    int columns() const;

    QPointer<FilesSession> session_;
    std::function<void(const QuibbHandoff&)> onAsk_;
    std::function<bool()> presented_;
    FilesStore* model_ = nullptr;
    QStackedLayout* pages_ = nullptr;
    QWidget* list_ = nullptr;
    QLineEdit* search_ = nullptr;
    QList<QAbstractButton*> chips_;
    MiniDesignLabel* header_ = nullptr;
    QWidget* gridHost_ = nullptr;
    QGridLayout* grid_ = nullptr;
    MiniDesignLabel* caption_ = nullptr;
    QWidget* refreshing_ = nullptr;
    QWidget* placeholder_ = nullptr;
    MiniDesignAction* loadMore_ = nullptr;
    QWidget* errorBlock_ = nullptr;
    MiniDesignLabel* errorText_ = nullptr;
    MiniDesignAction* tryAgain_ = nullptr;
    QWidget* empty_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QList<QWidget*> tiles_;
    std::vector<QString> shownKeys_;
    int shownColumns_ = 0;
    QPointer<NativeFileDetailView> detail_;
    QPointer<QWidget> detailPage_;
};

} // namespace tessary
