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

namespace tessary {

class MiniDesignAction;
class GoogleFilesFailure;
class GoogleFilesSkeleton;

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

// One Google Docs document: title and link, tab picker, the tab's text, ask and refresh.
class GoogleDocumentReaderView : public GoogleReaderPage {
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
    MiniDesignAction* ask() const { return ask_; }
    QWidget* openLink() const { return openLink_; }
    GoogleFilesSkeleton* skeleton() const { return skeleton_; }
    GoogleFilesFailure* failure() const { return failure_; }

private:
    void render();

    GoogleDocumentReaderScreen& screen_;
    GoogleFilesContext context_;
    GoogleDocumentReaderStore& model_;
    // The document version and tab whose text is laid out.
    std::optional<std::pair<qint64, QString>> shown_;
    QWidget* loaded_;
    QLabel* title_;
    QComboBox* tabs_;
    QLabel* section_;
    QLabel* noBody_;
    GoogleDocumentContentView* content_;
    QLabel* limited_;
    QLabel* refreshing_;
    QPushButton* refresh_;
    MiniDesignAction* ask_;
    QWidget* openLink_;
    GoogleFilesSkeleton* skeleton_;
    GoogleFilesFailure* failure_;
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
class GoogleSheetReaderView : public GoogleReaderPage {
    Q_OBJECT
public:
    explicit GoogleSheetReaderView(GoogleSheetReaderScreen* screen, QWidget* parent = nullptr);
    GoogleSheetReaderStore& model() { return model_; }
    QComboBox* tabPicker() const { return tabs_; }
    QLineEdit* range() const { return range_; }
    QPushButton* view() const { return view_; }
    QLabel* validation() const { return validation_; }
    GoogleSheetGridView* grid() const { return grid_; }
    MiniDesignAction* ask() const { return ask_; }
    GoogleFilesFailure* failure() const { return failure_; }

private:
    void render();

    GoogleSheetReaderScreen& screen_;
    GoogleFilesContext context_;
    GoogleSheetReaderStore& model_;
    QString gridKey_;
    QWidget* loaded_;
    QLabel* title_;
    QPushButton* openLink_;
    QWidget* picker_;
    QComboBox* tabs_;
    QLineEdit* range_;
    QPushButton* view_;
    QLabel* validation_;
    QWidget* gridHolder_;
    QPointer<GoogleSheetGridView> grid_;
    QLabel* noTabs_;
    MiniDesignAction* ask_;
    GoogleFilesSkeleton* skeleton_;
    GoogleFilesFailure* failure_;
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
class GoogleSlidesReaderView : public GoogleReaderPage {
    Q_OBJECT
public:
    explicit GoogleSlidesReaderView(GoogleSlidesReaderScreen* screen, QWidget* parent = nullptr);
    GoogleSlidesReaderStore& model() { return model_; }
    QComboBox* slidePicker() const { return slides_; }
    GoogleSlideThumbnailView* thumbnail() const { return thumbnail_; }
    QLabel* slideText() const { return text_; }
    QLabel* limitedNotice() const { return limited_; }
    QLabel* noSlides() const { return noSlides_; }
    MiniDesignAction* ask() const { return ask_; }
    GoogleFilesFailure* failure() const { return failure_; }

private:
    void render();

    GoogleSlidesReaderScreen& screen_;
    GoogleFilesContext context_;
    GoogleSlidesReaderStore& model_;
    QString thumbnailPage_;
    QWidget* loaded_;
    QLabel* title_;
    QPushButton* openLink_;
    QWidget* slideBlocks_;
    QComboBox* slides_;
    QWidget* thumbnailHolder_;
    QPointer<GoogleSlideThumbnailView> thumbnail_;
    QLabel* text_;
    QLabel* limited_;
    QLabel* noSlides_;
    QLabel* refreshing_;
    MiniDesignAction* ask_;
    GoogleFilesSkeleton* skeleton_;
    GoogleFilesFailure* failure_;
};

} // namespace tessary
