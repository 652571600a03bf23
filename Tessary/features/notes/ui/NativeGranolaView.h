#pragma once

#include "Tessary/features/notes/NotesScreens.h"
#include "Tessary/features/notes/ui/NotesListPage.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "TessaryCore/base/ListRows.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tessary {

class AskQuibbButton;
class MiniAppReaderText;
class MiniDesignAction;
class MiniDesignEmpty;
class MiniDesignLabel;
class MiniDesignLoading;
class NotesFailureBlock;
class NotesChip;
class NotesList;
class NotesNoticeHolder;
class NotesProgressRow;
class NotesSession;

// The meetings that pass the search and the filter, as painted rows that follow the store's.
class GranolaMeetingRows : public ListRows {
    Q_OBJECT
public:
    explicit GranolaMeetingRows(const GranolaMeetingsStore& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The meeting a row shows.
    const NativeGranolaMeeting* meeting(int row) const;

private:
    const GranolaMeetingsStore& model_;
};

// Granola's first screen: the connection check, the meetings the backend returns with their search
// and "Last 7 days" filter, and the connection sheet.
class NativeGranolaView : public NotesListPage {
    Q_OBJECT
public:
    explicit NativeGranolaView(GranolaMeetingsScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("Granola"); }

    GranolaMeetingsStore& model() const { return screen_.model(); }
    GranolaMeetingRows& rows() const { return *rows_; }
    NotesChip* filterChip() const { return chip_; }
    QToolButton* manageButton() const { return barButton_; }
    QWidget* header() const { return header_; }

    // Opens a meeting's reader.
    void open(int row);
    // Raises the connection sheet, unless the mini app is put away.
    void openManage() { raiseConnectionSheet(QStringLiteral("granola")); }

private:
    void render();

    GranolaMeetingsScreen& screen_;
    GranolaMeetingsStore* model_;
    GranolaMeetingRows* rows_;
    QWidget* header_;
    NotesChip* chip_;
    MiniDesignLabel* preview_;
    MiniDesignLabel* coverage_;
};

// One Granola meeting: the header, the Notes, Private and Transcript tabs, the lazily paged
// transcript and the ask button.
class NativeGranolaDetailView : public MiniAppScrollPage {
    Q_OBJECT
public:
    explicit NativeGranolaDetailView(GranolaMeetingScreen& screen, QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("Meeting"); }
    GranolaMeetingStore& model() const { return *model_; }
    QAbstractButton* tabButton(const QString& tag) const;
    MiniAppReaderText* transcriptText() const { return transcriptText_; }
    QWidget* loadMoreRow() const { return loadMore_; }
    MiniDesignAction* retryTranscriptButton() const { return retryTranscript_; }
    QWidget* transcriptProgress() const { return transcriptProgress_; }
    MiniDesignLoading* transcriptSkeleton() const { return transcriptSkeleton_; }
    QLabel* limitedNote() const { return limited_; }
    QLabel* transcriptError() const { return transcriptError_; }
    QLabel* transcriptEmpty() const { return transcriptEmpty_; }
    NotesNoticeHolder* notice() const { return notice_; }
    AskQuibbButton* askButton() const { return ask_; }
    QWidget* tabContent(const QString& tag) const;
    QLabel* errorText() const { return errorText_; }
    MiniDesignLoading* skeleton() const { return skeleton_; }
    QToolButton* attendeesToggle() const { return attendeesToggle_; }
    QLabel* attendeesList() const { return attendees_; }

    void openManage();
    // Looks whether the load-more row is in view and asks for the next page when it is.
    void checkLoadMore();

private:
    void render();
    void buildMeeting();
    void renderTranscript();

    GranolaMeetingScreen& screen_;
    NotesSession& session_;
    GranolaMeetingStore* model_;
    NativeMiniAppPresentation<bool> manage_;
    const NativeGranolaDetail* built_ = nullptr;
    qint64 builtRevision_ = -1;
    qint64 shownEpoch_ = -1;
    qsizetype pendingLength_ = -1; // of the text handed to the transcript's view
    qsizetype laidOutLength_ = -1; // of the text it shows
    NotesNoticeHolder* notice_;
    QWidget* meeting_;
    QVBoxLayout* headerLayout_;
    QWidget* headerContent_ = nullptr;
    QButtonGroup* tabs_;
    QWidget* notesTab_;
    QWidget* privateTab_;
    QWidget* transcriptTab_;
    MiniAppReaderText* transcriptText_;
    QLabel* transcriptEmpty_;
    QLabel* limited_;
    QWidget* transcriptProgress_;
    MiniDesignLoading* transcriptSkeleton_;
    QLabel* transcriptError_;
    MiniDesignAction* retryTranscript_;
    QWidget* loadMore_;
    MiniDesignLoading* skeleton_;
    QWidget* errorBlock_;
    QLabel* errorText_;
    AskQuibbButton* ask_ = nullptr;
    QToolButton* attendeesToggle_ = nullptr;
    QLabel* attendees_ = nullptr;
};

} // namespace tessary
