#pragma once

#include "Tessary/features/google/ui/files/NativeGoogleFileLibraryView.h"
#include "Tessary/features/google/ui/files/NativeGoogleFilesBlocks.h"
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
class NativeGoogleFilesFailure;
class NativeGoogleFilesSkeleton;

// A document body or tab as rows: paragraphs with bold, italic and checked links, tables as
// grids, tables of contents as plain text. Built with text formats, never markup, and a few
// rows per turn of the event loop so a long document never holds up the window.
class NativeGoogleDocumentContentView : public QTextBrowser {
    Q_OBJECT
public:
    static constexpr int rowsPerSlice = 8;

    explicit NativeGoogleDocumentContentView(QWidget* parent = nullptr);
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
class NativeGoogleDocumentReaderView : public NativeGoogleReaderPage {
    Q_OBJECT
public:
    explicit NativeGoogleDocumentReaderView(GoogleDocumentReaderScreen* screen, QWidget* parent = nullptr);

    GoogleDocumentReaderStore& model() { return model_; }
    QLabel* titleLabel() const { return title_; }
    QComboBox* tabPicker() const { return tabs_; }
    QLabel* sectionTitle() const { return section_; }
    QLabel* noBody() const { return noBody_; }
    NativeGoogleDocumentContentView* content() const { return content_; }
    QLabel* limitedNotice() const { return limited_; }
    QLabel* refreshing() const { return refreshing_; }
    QPushButton* refreshButton() const { return refresh_; }
    MiniDesignAction* ask() const { return ask_; }
    QWidget* openLink() const { return openLink_; }
    NativeGoogleFilesSkeleton* skeleton() const { return skeleton_; }
    NativeGoogleFilesFailure* failure() const { return failure_; }

private:
    void render();

    GoogleDocumentReaderScreen& screen_;
    NativeGoogleFilesContext context_;
    GoogleDocumentReaderStore& model_;
    // The document version and tab whose text is laid out.
    std::optional<std::pair<qint64, QString>> shown_;
    QWidget* loaded_;
    QLabel* title_;
    QComboBox* tabs_;
    QLabel* section_;
    QLabel* noBody_;
    NativeGoogleDocumentContentView* content_;
    QLabel* limited_;
    QLabel* refreshing_;
    QPushButton* refresh_;
    MiniDesignAction* ask_;
    QWidget* openLink_;
    NativeGoogleFilesSkeleton* skeleton_;
    NativeGoogleFilesFailure* failure_;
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
class NativeGoogleSheetGridView : public QWidget {
    Q_OBJECT
public:
    // The view owns `screen`.
    explicit NativeGoogleSheetGridView(GoogleSheetGridScreen* screen, QWidget* parent = nullptr);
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
    NativeGoogleFilesContext context_;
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
class NativeGoogleSheetReaderView : public NativeGoogleReaderPage {
    Q_OBJECT
public:
    explicit NativeGoogleSheetReaderView(GoogleSheetReaderScreen* screen, QWidget* parent = nullptr);
    GoogleSheetReaderStore& model() { return model_; }
    QComboBox* tabPicker() const { return tabs_; }
    QLineEdit* range() const { return range_; }
    QPushButton* view() const { return view_; }
    QLabel* validation() const { return validation_; }
    NativeGoogleSheetGridView* grid() const { return grid_; }
    MiniDesignAction* ask() const { return ask_; }
    NativeGoogleFilesFailure* failure() const { return failure_; }

private:
    void render();

    GoogleSheetReaderScreen& screen_;
    NativeGoogleFilesContext context_;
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
    QPointer<NativeGoogleSheetGridView> grid_;
    QLabel* noTabs_;
    MiniDesignAction* ask_;
    NativeGoogleFilesSkeleton* skeleton_;
    NativeGoogleFilesFailure* failure_;
};

// One slide's picture: its address from the backend, the picture fetched without the session.
class NativeGoogleSlideThumbnailView : public QWidget {
    Q_OBJECT
public:
    // The view owns `screen`.
    explicit NativeGoogleSlideThumbnailView(GoogleSlideThumbnailScreen* screen, QWidget* parent = nullptr);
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
class NativeGoogleSlidesReaderView : public NativeGoogleReaderPage {
    Q_OBJECT
public:
    explicit NativeGoogleSlidesReaderView(GoogleSlidesReaderScreen* screen, QWidget* parent = nullptr);
    GoogleSlidesReaderStore& model() { return model_; }
    QComboBox* slidePicker() const { return slides_; }
    NativeGoogleSlideThumbnailView* thumbnail() const { return thumbnail_; }
    QLabel* slideText() const { return text_; }
    QLabel* limitedNotice() const { return limited_; }
    QLabel* noSlides() const { return noSlides_; }
    MiniDesignAction* ask() const { return ask_; }
    NativeGoogleFilesFailure* failure() const { return failure_; }

private:
    void render();

    GoogleSlidesReaderScreen& screen_;
    NativeGoogleFilesContext context_;
    GoogleSlidesReaderStore& model_;
    QString thumbnailPage_;
    QWidget* loaded_;
    QLabel* title_;
    QPushButton* openLink_;
    QWidget* slideBlocks_;
    QComboBox* slides_;
    QWidget* thumbnailHolder_;
    QPointer<NativeGoogleSlideThumbnailView> thumbnail_;
    QLabel* text_;
    QLabel* limited_;
    QLabel* noSlides_;
    QLabel* refreshing_;
    MiniDesignAction* ask_;
    NativeGoogleFilesSkeleton* skeleton_;
    NativeGoogleFilesFailure* failure_;
};

} // namespace tessary
