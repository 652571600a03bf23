#pragma once

#include "Tessary/features/google/ui/files/GoogleFileLibraryView.h"
#include "Tessary/features/google/ui/files/GoogleFilesBlocks.h"
#include "Tessary/features/google/GoogleReaderScreens.h"
#include "TessaryCore/google/NativeGoogleDocumentContent.h"
#include "TessaryCore/google/GoogleDocumentReaderStore.h"
#include "TessaryCore/google/GoogleSheetReaderStore.h"
#include "TessaryCore/google/GoogleSlidesReaderStore.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <QTextBrowser>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace tessary {

class MiniAppDetailPage;
class MiniDesignAction;
class NativeGoogleFilesFailure;
class NativeGoogleFilesSkeleton;

// A document body or tab as rows: paragraphs with bold, italic and checked links, tables as
// grids, tables of contents as plain text. Built with text formats, never markup, and a few
// rows per turn of the event loop so a long document never holds up the window.
class GoogleDocumentContentView : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr int rowsPerSlice = 8;

    explicit GoogleDocumentContentView(QWidget* parent = nullptr);
    void setContent(NativeGoogleDocumentContent content);
    const NativeGoogleDocumentContent& content() const { return content_; }
    bool isComplete() const { return at_ >= content_.rows.size(); }

signals:
    void completed();

private:
    void appendSlice();

    NativeGoogleDocumentContent content_;
    size_t at_ = 0;
    quint64 generation_ = 0;
};

// What every editor reader lays out around its file: the reading column, the block shown once the
// file is loaded (its title first), the placeholder of the first read, the refreshing line, the
// failure block and the ask button pinned under the page, which follows the assistant's name.
class GoogleEditorReaderView : public GoogleReaderPage {
    Q_OBJECT
public:
    MiniDesignAction* ask() const { return ask_; }
    NativeGoogleFilesSkeleton* skeleton() const { return skeleton_; }
    NativeGoogleFilesFailure* failure() const { return failure_; }

protected:
    // The view owns `screen`.
    GoogleEditorReaderView(GoogleReaderScreen* screen, const QString& title, QWidget* parent);
    // The page under what `outer_` holds so far, and the loaded block with its title.
    void openPage();
    // Under the loaded block: the placeholder, the refreshing line when it has words, and the
    // failure block whose "Try again" runs `retry`.
    void addStatus(const QString& refreshing, std::function<void()> retry);
    void setAsk(std::function<void()> action);
    // The blocks for a reader that shows a file or not, and reads or not.
    void renderStatus(bool shown, bool loading, const std::optional<QString>& error);

    GoogleReaderScreen& readerScreen_;
    GoogleFilesContext context_;
    QVBoxLayout* outer_;
    MiniAppDetailPage* page_ = nullptr;
    QWidget* loaded_ = nullptr;
    QVBoxLayout* loadedColumn_ = nullptr;
    QLabel* title_ = nullptr;
    NativeGoogleFilesSkeleton* skeleton_ = nullptr;
    QLabel* refreshing_ = nullptr;
    NativeGoogleFilesFailure* failure_ = nullptr;
    MiniDesignAction* ask_ = nullptr;
};

// One Google Docs document: title and link, tab picker, the tab's text, ask and refresh.
class GoogleDocumentReaderView : public GoogleEditorReaderView {
    Q_OBJECT
public:
    explicit GoogleDocumentReaderView(GoogleDocumentReaderScreen* screen, QWidget* parent = nullptr);

    GoogleDocumentReaderStore& model() { return model_; }
    QLabel* titleLabel() const { return title_; }
    QComboBox* tabPicker() const { return tabs_; }
    QLabel* sectionTitle() const { return section_; }
    QLabel* noBody() const { return noBody_; }
    GoogleDocumentContentView* content() const { return content_; }
    QLabel* limitedNotice() const { return limited_; }
    QLabel* refreshing() const { return refreshing_; }
    QPushButton* refreshButton() const { return refresh_; }
    QWidget* openLink() const { return openLink_; }

private:
    void render();

    GoogleDocumentReaderScreen& screen_;
    GoogleDocumentReaderStore& model_;
    // The document version and tab whose text is laid out.
    std::optional<std::pair<qint64, QString>> shown_;
    QComboBox* tabs_;
    QLabel* section_;
    QLabel* noBody_;
    GoogleDocumentContentView* content_;
    QLabel* limited_;
    QPushButton* refresh_;
    QWidget* openLink_;
};

// The cell values of one range as a painted table: column letters and row numbers as headers.
class GoogleSheetTableRows : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setValues(const std::optional<NativeGoogleSheetValues>& values,
                   std::optional<NativeGoogleFilesInput::Bounds> bounds);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    qsizetype rows() const { return qsizetype(rows_.size()); }

private:
    std::vector<std::vector<NativeGoogleSheetValues::Cell>> rows_;
    NativeGoogleFilesInput::Bounds bounds_;
};

// One range of one tab: its values, loaded once per identity, with retry and refresh.
class GoogleSheetGridView : public QWidget {
    Q_OBJECT
public:
    // The view owns `screen`.
    explicit GoogleSheetGridView(GoogleSheetGridScreen* screen, QWidget* parent = nullptr);
    GoogleSheetGridStore& model() { return model_; }
    QLabel* title() const { return title_; }
    QTableView* table() const { return table_; }
    GoogleSheetTableRows* tableModel() const { return tableModel_; }
    QLabel* noValues() const { return noValues_; }
    QLabel* count() const { return count_; }
    QLabel* errorText() const { return error_; }
    QPushButton* refreshButton() const { return refresh_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    GoogleSheetGridScreen& screen_;
    GoogleFilesContext context_;
    GoogleSheetGridStore& model_;
    QLabel* title_;
    QTableView* table_;
    GoogleSheetTableRows* tableModel_;
    QLabel* noValues_;
    QLabel* count_;
    QLabel* loadingValues_;
    QLabel* error_;
    QPushButton* manage_;
    QPushButton* refresh_;
};

// One workbook: title and link, tab picker, the A1 range and its grid, ask and refresh.
class GoogleSheetReaderView : public GoogleEditorReaderView {
    Q_OBJECT
public:
    explicit GoogleSheetReaderView(GoogleSheetReaderScreen* screen, QWidget* parent = nullptr);
    GoogleSheetReaderStore& model() { return model_; }
    QComboBox* tabPicker() const { return tabs_; }
    QLineEdit* range() const { return range_; }
    QPushButton* view() const { return view_; }
    QLabel* validation() const { return validation_; }
    GoogleSheetGridView* grid() const { return grid_; }

private:
    void render();

    GoogleSheetReaderScreen& screen_;
    GoogleSheetReaderStore& model_;
    QString gridKey_;
    QPushButton* openLink_;
    QWidget* picker_;
    QComboBox* tabs_;
    QLineEdit* range_;
    QPushButton* view_;
    QLabel* validation_;
    QWidget* gridHolder_;
    QPointer<GoogleSheetGridView> grid_;
    QLabel* noTabs_;
};

// One slide's picture: its address from the backend, the picture fetched without the session.
class GoogleSlideThumbnailView : public QWidget {
    Q_OBJECT
public:
    // The view owns `screen`.
    explicit GoogleSlideThumbnailView(GoogleSlideThumbnailScreen* screen, QWidget* parent = nullptr);
    GoogleSlideThumbnailStore& model() { return model_; }
    QLabel* picture() const { return picture_; }
    QLabel* status() const { return status_; }
    QWidget* unavailable() const { return unavailable_; }
    QPushButton* retry() const { return retry_; }
    bool showsImage() const { return !image_.isNull(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void fetch(const QUrl& url);

    GoogleSlideThumbnailScreen& screen_;
    GoogleSlideThumbnailStore& model_;
    std::optional<QUrl> fetched_;
    QImage image_;
    bool imageFailed_ = false;
    QLabel* picture_;
    QLabel* status_;
    QWidget* unavailable_;
    QPushButton* retry_;
};

// One presentation: title and link, slide picker, the slide's picture and text, ask and refresh.
class GoogleSlidesReaderView : public GoogleEditorReaderView {
    Q_OBJECT
public:
    explicit GoogleSlidesReaderView(GoogleSlidesReaderScreen* screen, QWidget* parent = nullptr);
    GoogleSlidesReaderStore& model() { return model_; }
    QComboBox* slidePicker() const { return slides_; }
    GoogleSlideThumbnailView* thumbnail() const { return thumbnail_; }
    QLabel* slideText() const { return text_; }
    QLabel* limitedNotice() const { return limited_; }
    QLabel* noSlides() const { return noSlides_; }

private:
    void render();

    GoogleSlidesReaderScreen& screen_;
    GoogleSlidesReaderStore& model_;
    QString thumbnailPage_;
    QPushButton* openLink_;
    QWidget* slideBlocks_;
    QComboBox* slides_;
    QWidget* thumbnailHolder_;
    QPointer<GoogleSlideThumbnailView> thumbnail_;
    QLabel* text_;
    QLabel* limited_;
    QLabel* noSlides_;
};

} // namespace tessary
