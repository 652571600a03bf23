#include "Tessary/features/chat/ui/ConversationPresentationHost.h"

#include "Tessary/features/chat/ConversationScreen.h"
#include "Tessary/ui/miniapp/ConversationPreviewWindow.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/kit/PendingScreen.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "Tessary/ui/kit/KitKeyboardReturn.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Stands in for a screen of another part of the application that this build lacks.
QWidget* pendingScreen(std::function<void()> done)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new PendingScreen(PendingScreen::unavailableText()), 1);
    // The Close button has the reject role, so pressing it emits rejected even though it reads
    // "Done".
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QObject::tr("Done"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, box, [done = std::move(done)] { done(); });
    layout->addWidget(buttons);
    return box;
}

} // namespace

ConversationPresentationHost::ConversationPresentationHost(QWidget* anchor, ConversationScreen* page,
                                                           ConversationPresenters presenters)
    : QObject(anchor), anchor_(anchor), page_(page), presenters_(std::move(presenters))
{
}

ConversationPresentationHost::~ConversationPresentationHost()
{
    // The windows are created with the anchor's window and not with the host, so the host has to
    // delete them itself. A QPointer whose window is already gone yields null, and deleting null
    // does nothing.
    for (QPointer<QWidget>* window : {&setup_, &vault_, &browser_, &call_})
        delete window->data();
    delete preview_.data();
    delete saveDialog_.data();
}

QDialog* ConversationPresentationHost::present(QWidget* content, const QString& title)
{
    // The kit's sheet, its bar the content's own.
    auto* dialog = new KitSheet(anchor_->window(), QSize(640, 560));
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setBarShown(false);
    dialog->setContent(content, KitSheet::Content::fills);
    // show() returns at once, unlike exec(), so the caller can still store the dialog and connect
    // its signals. The dialog blocks the other windows all the same.
    dialog->show();
    return dialog;
}

void ConversationPresentationHost::close(QPointer<QWidget>& window)
{
    if (QWidget* w = window.data()) {
        // The pointer is emptied before the window hides, so code that runs during hide() already
        // finds no window.
        window.clear();
        // A plain hide() does not emit QDialog's rejected, so a close from here does not call back
        // to the page.
        w->hide();
        // The close may have started in the window's own handler, so the object must live until
        // that returns.
        w->deleteLater();
    }
}

void ConversationPresentationHost::sync()
{
    // The callbacks below hold this guarded pointer and do nothing once the page is gone.
    QPointer<ConversationScreen> page(page_);
    // 1. The preview of a downloaded file.
    if (page_->previewPath() != previewShown_) {
        // Recorded before the window opens, so another sync() with the same path does not open a
        // second one.
        previewShown_ = page_->previewPath();
        // The same steps as close(), which takes a pointer to a plain QWidget and so cannot take
        // this one.
        if (ConversationPreviewWindow* old = preview_.data()) {
            preview_.clear();
            old->hide();
            old->deleteLater();
        }
        if (previewShown_) {
            preview_ = new ConversationPreviewWindow(
                *previewShown_,
                [page] {
                    if (page)
                        page->closePreview();
                },
                anchor_->window());
            preview_->show();
        }
    }
    // 2. The connector set-up sheet.
    if (page_->setupLink() != setupShown_) {
        setupShown_ = page_->setupLink();
        // Runs for a replaced link as well as a cleared one: going from link A to link B closes
        // the sheet of A and opens one for B.
        close(setup_);
        if (setupShown_) {
            auto done = [page] {
                if (page)
                    page->closeSetupLink();
            };
            QWidget* content =
                presenters_.setupSheet ? presenters_.setupSheet(*setupShown_, done) : pendingScreen(done);
            QDialog* sheet = present(content, tr("Connect"));
            setup_ = sheet;
            // Dismissing the sheet, with Escape for instance, ends in the same call as the
            // content's own way out.
            connect(sheet, &QDialog::rejected, this, done);
        }
    }
    // 3. The export of a downloaded file.
    const auto& sheet = page_->fileActionSheet();
    // The id is what counts, so a second action on the same file is run again if it carries a new
    // id.
    const std::optional<QUuid> sheetID = sheet ? std::optional<QUuid>(sheet->id) : std::nullopt;
    if (sheetID != actionShown_) {
        actionShown_ = sheetID;
        if (sheet) {
            // The result is null when the file is shared, as there is no dialog to keep then.
            saveDialog_ = runFileAction(anchor_, *sheet, [page] {
                if (page)
                    page->finishFileActionSheet();
            });
        }
    }
    // 4. The new vault item flow.
    if (page_->addingVaultItem() != bool(vault_)) {
        // This flow has no value to compare, so vault_ itself records whether it is shown. That
        // works because close() empties it at once, though the window is deleted later.
        close(vault_);
        if (page_->addingVaultItem()) {
            auto done = [page] {
                if (page)
                    page->closeVaultFlow();
            };
            QWidget* content =
                presenters_.vaultFlow ? presenters_.vaultFlow(page_->vaultCardRequested(), done) : pendingScreen(done);
            vault_ = present(content, tr("Add to Vault"));
            // The cast holds because vault_ was just set from present(), which returns a QDialog.
            connect(static_cast<QDialog*>(vault_.data()), &QDialog::rejected, this, done);
        }
    }
    // 5. The live browser, and 6. the phone call, over the whole chat.
    if (page_->browserDestination() != browserShown_) {
        browserShown_ = page_->browserDestination();
        close(browser_);
        if (browserShown_) {
            auto done = [page] {
                if (page)
                    page->closeBrowser();
            };
            QWidget* content =
                presenters_.browserCover ? presenters_.browserCover(*browserShown_, done) : pendingScreen(done);
            browser_ = present(content, tr("Browser"));
            connect(static_cast<QDialog*>(browser_.data()), &QDialog::rejected, this, done);
        }
    }
    if (page_->callDestination() != callShown_) {
        callShown_ = page_->callDestination();
        // The call has its own record and window, so opening it leaves an open browser in place.
        close(call_);
        if (callShown_) {
            auto done = [page] {
                if (page)
                    page->closeCall();
            };
            QWidget* content = presenters_.callCover ? presenters_.callCover(*callShown_, done) : pendingScreen(done);
            call_ = present(content, tr("Call"));
            connect(static_cast<QDialog*>(call_.data()), &QDialog::rejected, this, done);
        }
    }
}

QFileDialog* ConversationPresentationHost::runFileAction(QWidget* anchor,
                                                         const ConversationFileActionPresentation& presentation,
                                                         std::function<void()> finished)
{
    // Copies of finish share this one function, so it runs at most once however many copies are
    // called. It is emptied before it runs, so a call from within finds nothing left.
    auto once = std::make_shared<std::function<void()>>(std::move(finished));
    auto finish = [once] {
        if (auto f = std::exchange(*once, {}))
            f();
    };
    if (presentation.action != ConversationFileAction::saveFile) {
        // Sharing hands the copy to the desktop's application for its type.
        QDesktopServices::openUrl(QUrl::fromLocalFile(presentation.path));
        // Waits for the next turn of the event loop, so that the page is not called back while
        // sync() is still at work. With the anchor as context, the call is dropped if the anchor
        // goes first.
        QTimer::singleShot(0, anchor, finish);
        return nullptr;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Suggests the file's own name in the downloads folder, so a copy at /tmp/x/report.pdf is
    // offered there as report.pdf.
    auto* dialog = new QFileDialog(anchor->window(), QObject::tr("Save As"),
                                   QDir(folder).filePath(QFileInfo(presentation.path).fileName()));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The handler runs after this function has returned, when the presentation may be gone, so it
    // holds its own copy of the path.
    const QString source = presentation.path;
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [source](const QString& target) {
        QFile in(source);
        // A source that cannot be opened leaves the target as it was.
        if (in.open(QIODevice::ReadOnly))
            PrivateFiles::write(target, in.readAll());
    });
    // finished comes after a save and after a cancel alike, so the page hears of both.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [finish](int) { finish(); });
    KitKeyboardReturn::watch(dialog);
    // Returns at once, and the dialog deletes itself on closing, so a caller that keeps the result
    // needs a guarded pointer.
    dialog->open();
    return dialog;
}

} // namespace tessary
