#pragma once

#include "Tessary/features/chat/ConversationChrome.h"
#include "Tessary/features/chat/ui/QuibbHeaderView.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace tessary {

// A round control of the top bar: a symbol on the surface colour inside a hairline circle.
class ConversationHeaderControl : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { symbol, navigation };
    ConversationHeaderControl(Glyph glyph, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    Glyph glyph_;
    QString symbol_;
};

// The controls of the chat's top bar: the assistant header (a tap opens or closes the launchpad),
// the chat-list button and the trailing voice or "return to chat" button. They go away while a call
// fills the screen. The band behind them is painted by the timeline it covers.
class ConversationTopBarView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> toggleLaunchpad;
        std::function<void()> openChats;
        std::function<void()> trailing; // return to chat, or the voice entry
    };

    ConversationTopBarView(QuibbHeaderView* header, Actions actions, QWidget* parent = nullptr);

    // The bar's state and the chat's reading width.
    void setPresentation(const ConversationTopBar& bar, double contentWidth);

    QuibbHeaderView* header() const { return header_; }
    QWidget* headerButton() const { return headerButton_; }
    ConversationHeaderControl* navigationButton() const { return navigation_; }
    ConversationHeaderControl* trailingButton() const { return trailing_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QuibbHeaderView* header_;
    QWidget* headerButton_;
    ConversationHeaderControl* navigation_;
    ConversationHeaderControl* trailing_;
    Actions actions_;
    ConversationTopBar bar_;
    double contentWidth_ = 820;
};

} // namespace tessary
