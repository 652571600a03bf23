#pragma once

#include "Tessary/features/chat/ConversationFileAction.h"
#include "Tessary/ui/miniapp/ConversationPreviewWindow.h"

#include "TessaryCore/calls/ConversationCallDestination.h"
#include "TessaryCore/connectors/NativeSetupLink.h"
#include "TessaryCore/conversation/ConversationBrowserDestination.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tessary {

class ConversationScreen;

// Screens other parts of the application show over the chat; each is made with what it shows and
// a `done` that closes it. An empty factory shows a notice that the screen isn't in this build.
struct ConversationPresenters {
    std::function<QWidget*(const NativeSetupLink&, std::function<void()> done)> setupSheet;
    std::function<QWidget*(bool cardTemplate, std::function<void()> done)> vaultFlow;
    std::function<QWidget*(const ConversationBrowserDestination&, std::function<void()> done)> browserCover;
    std::function<QWidget*(const ConversationCallDestination&, std::function<void()> done)> callCover;
    // The launchpad's grid of apps, shown in place of the chat while the launchpad is open.
    std::function<QWidget*(QWidget* parent)> launchpad;
};

// Shows what the page asks to present, each driven by one value of the page: the file preview,
// the set-up sheet, the export, the vault flow, the live browser and the phone call. Closing a
// presentation clears its value; clearing the value closes it.
class ConversationPresentationHost : public QObject {
    Q_OBJECT
public:
    ConversationPresentationHost(QWidget* anchor, ConversationScreen* page, ConversationPresenters presenters);
    ~ConversationPresentationHost() override;

    void sync();

    ConversationPreviewWindow* preview() const { return preview_; }
    QWidget* setupSheet() const { return setup_; }
    QWidget* vaultFlow() const { return vault_; }
    QWidget* browserCover() const { return browser_; }
    QWidget* callCover() const { return call_; }
    QFileDialog* saveDialog() const { return saveDialog_; }

    // The export of a downloaded copy: a save dialog, or the desktop's application for the file.
    // `finished` runs exactly once.
    static QFileDialog* runFileAction(QWidget* anchor, const ConversationFileActionPresentation& presentation,
                                      std::function<void()> finished);

private:
    QDialog* present(QWidget* content, const QString& title);
    void close(QPointer<QWidget>& window);

    QWidget* anchor_;
    ConversationScreen* page_;
    ConversationPresenters presenters_;
    QPointer<ConversationPreviewWindow> preview_;
    QPointer<QWidget> setup_;
    QPointer<QWidget> vault_;
    QPointer<QWidget> browser_;
    QPointer<QWidget> call_;
    QPointer<QFileDialog> saveDialog_;
    std::optional<QUuid> actionShown_;
    std::optional<QString> previewShown_;
    std::optional<NativeSetupLink> setupShown_;
    std::optional<ConversationBrowserDestination> browserShown_;
    std::optional<ConversationCallDestination> callShown_;
};

} // namespace tessary
