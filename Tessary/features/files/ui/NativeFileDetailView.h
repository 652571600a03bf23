#pragma once

#include "Tessary/features/files/FileDetailStore.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace tessary {

class FilesSession;
class KitAlert;
class KitTextButton;
class MiniDesignAction;
class MiniDesignLabel;
class NativeFileThumbnailView;

// One library file in detail: its card, name and origin, preview with the desktop's viewer,
// asking the assistant, retry of an unfinished file, and deletion after a confirmation.
class NativeFileDetailView : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl&)>;

    // Takes the store over.
    NativeFileDetailView(FileDetailStore* store, FilesSession* session, std::function<void(const QuibbHandoff&)> onAsk,
                         std::function<void()> onChanged, std::function<void()> onDismiss, QWidget* parent = nullptr);
    ~NativeFileDetailView() override;

    // How a preview is opened; the desktop's default viewer unless replaced.
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    // Whether the hosting mini app shows now; a hidden one opens no confirmation.
    void setPresented(std::function<bool()> presented) { presented_ = std::move(presented); }

    FileDetailStore& model() const { return *model_; }
    MiniDesignAction* previewAction() const { return preview_; }
    MiniDesignAction* retryAction() const { return retry_; }
    KitTextButton* askButton() const { return ask_; }
    KitTextButton* deleteButton() const { return delete_; }
    MiniDesignLabel* originLabel() const { return origin_; }
    MiniDesignLabel* noticeLabel() const { return notice_; }
    MiniDesignLabel* errorLabel() const { return error_; }
    NativeFileThumbnailView* thumbnail() const { return thumbnail_; }
    KitAlert* confirmation() const;
    // "Delete file": asks for confirmation first.
    void requestDelete();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    FileDetailStore* model_ = nullptr;
    QPointer<FilesSession> session_;
    Opener opener_;
    std::function<bool()> presented_;
    std::function<void()> dismiss_;
    NativeFileThumbnailView* thumbnail_ = nullptr;
    MiniDesignLabel* origin_ = nullptr;
    MiniDesignLabel* notice_ = nullptr;
    MiniDesignAction* preview_ = nullptr;
    MiniDesignAction* retry_ = nullptr;
    KitTextButton* ask_ = nullptr;
    KitTextButton* delete_ = nullptr;
    MiniDesignLabel* error_ = nullptr;
    QPointer<KitAlert> confirm_;
};

} // namespace tessary
