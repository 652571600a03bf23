#pragma once

#include "Tessary/features/google/files/NativeGoogleFileLibraryView.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/google/NativeGoogleDocumentContent.h"
#include "TessaryCore/google/NativeGoogleDocumentReaderModel.h"

#include <QTextBrowser>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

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
class NativeGoogleDocumentReaderView : public QWidget {
    Q_OBJECT
public:
    NativeGoogleDocumentReaderView(NativeGoogleFilesContext context, QString id, QWidget* parent = nullptr);

    NativeGoogleDocumentReaderModel& model() { return model_; }
    QLabel* title() const { return title_; }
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

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();

    NativeGoogleFilesContext context_;
    NativeGoogleDocumentReaderModel model_;
    KeyedTask task_;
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

} // namespace tessary
