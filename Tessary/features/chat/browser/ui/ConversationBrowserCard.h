#pragma once

#include "Tessary/features/chat/browser/ui/ConversationBrowserSheet.h"
#include "TessaryCore/conversation/ConversationBrowser.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tessary {

class KitSymbolButton;
class KitTextButton;

// The timeline's card for a live browser the assistant drives: "Live browser" with an expand
// button and "Open live browser", both presenting the live browser sheet. Once the session is
// over the card shows nothing and takes no space; a sheet it presented goes away with it.
//
// The timeline creates one per browser record:
//     new ConversationBrowserCard(browser, finished, present, parent);
// and calls setFinished when the session ends.
class ConversationBrowserCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumWidth = 420;
    // Presents the sheet of the browser `browserID` over the window of `anchor`.
    using Present = std::function<ConversationBrowserSheet*(QWidget* anchor, const std::optional<QString>& browserID)>;

    ConversationBrowserCard(ConversationBrowser browser, bool finished, Present present, QWidget* parent = nullptr);

    const ConversationBrowser& browser() const { return browser_; }
    bool finished() const { return finished_; }
    bool expanded() const { return sheet_ != nullptr; }
    void setFinished(bool finished);
    // The expand button and "Open live browser": presents the sheet unless it already shows.
    void expand();

    KitSymbolButton* expandButton() const { return expand_; }
    KitTextButton* openButton() const { return open_; }
    ConversationBrowserSheet* sheet() const { return sheet_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ConversationBrowser browser_;
    bool finished_;
    Present present_;
    QWidget* card_ = nullptr;
    KitSymbolButton* expand_ = nullptr;
    KitTextButton* open_ = nullptr;
    QPointer<ConversationBrowserSheet> sheet_;
};

} // namespace tessary
