/*
 * Declares the page for one Drive file, built on the shared reader page whose key handler calls
 * refresh() for the Refresh key. The widgets belong to their Qt parents, so the accessors give out
 * pointers that callers must not delete.
 */
#pragma once

#include "Tessary/features/google/ui/files/GoogleFileLibraryView.h"
#include "Tessary/features/google/ui/files/GoogleFilesBlocks.h"
#include "Tessary/features/google/GoogleReaderScreens.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace tessary {

class MiniAppDetailPage;
class MiniDesignAction;
class NativeGoogleFilesFailure;
class NativeGoogleFilesSkeleton;
class TextPreviewView;

// One Drive file: name and type, the text preview, size and edit access, ask and open in Drive.
class DriveFileReaderView : public GoogleReaderPage {
    Q_OBJECT
public:
    explicit DriveFileReaderView(DriveFileReaderScreen* screen, QWidget* parent = nullptr);

    // The live store, not a copy: a change made through it shows on the page once the store
    // signals it.
    DriveFileReaderStore& model() { return model_; }
    QLabel* name() const { return name_; }
    QLabel* type() const { return type_; }
    QWidget* sections() const { return sections_; }
    TextPreviewView* previewText() const { return previewText_; }
    QLabel* coverage() const { return coverage_; }
    QLabel* truncatedNote() const { return truncated_; }
    QLabel* previewUnavailable() const { return unavailable_; }
    QWidget* previewFailure() const { return previewFailure_; }
    QLabel* loadingPreview() const { return loadingPreview_; }
    QLabel* sizeFact() const { return size_; }
    QLabel* accessFact() const { return access_; }
    MiniDesignAction* openInDrive() const { return openInDrive_; }
    MiniDesignAction* ask() const { return ask_; }
    NativeGoogleFilesSkeleton* skeleton() const { return skeleton_; }
    NativeGoogleFilesFailure* failure() const { return failure_; }
    // Pull to refresh.
    void refresh();

private:
    void render();

    // This and model_ are references taken from the constructor's screen, which must therefore not
    // be null and has to last as long as the page uses them.
    DriveFileReaderScreen& screen_;
    // A copy made at construction, so later changes to the screen's context do not reach this
    // page.
    GoogleFilesContext context_;
    DriveFileReaderStore& model_;
    // The text last given to previewText_, kept so that an unchanged preview is not laid out
    // again.
    QString shownPreview_;
    // Parent of the widgets that describe a loaded file; hidden while there is none.
    QWidget* sections_;
    QLabel* name_;
    QLabel* type_;
    MiniDesignAction* ask_;
    MiniDesignAction* openInDrive_;
    TextPreviewView* previewText_;
    QLabel* coverage_;
    QLabel* truncated_;
    QLabel* unavailable_;
    QWidget* previewFailure_;
    QLabel* loadingPreview_;
    QLabel* size_;
    QLabel* access_;
    NativeGoogleFilesSkeleton* skeleton_;
    NativeGoogleFilesFailure* failure_;
};

} // namespace tessary
