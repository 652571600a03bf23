#pragma once

#include "TessaryCore/conversation/ConversationSelectedContext.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tessary {

class KitSymbolButton;
class MiniAppIcon;

// The compact chip of context selected for the composer: connector artwork, title, optional subtitle,
// and a remove button when the owner lets the user remove it.
class ConversationContextCard : public QWidget {
    Q_OBJECT
public:
    ConversationContextCard(ConversationSelectedContext context, std::function<void()> remove = {},
                            QWidget* parent = nullptr);

    static bool showsSubtitle(const ConversationSelectedContext& context);
    // The artwork name of the service behind a connector, when it has one.
    static std::optional<QString> artworkProvider(const QString& connectorID);

    MiniAppIcon* artwork() const { return artwork_; }
    KitSymbolButton* removeButton() const { return removeButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ConversationSelectedContext context_;
    std::function<void()> remove_;
    MiniAppIcon* artwork_;
    KitSymbolButton* removeButton_ = nullptr;
};

} // namespace tessary
