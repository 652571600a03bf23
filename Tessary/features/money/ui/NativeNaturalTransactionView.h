#pragma once

#include "TessaryCore/money/NaturalRecords.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace tessary {

class AskQuibbButton;
class MiniDesignAction;
class NaturalSession;

// One activity entry in full, with the question to the assistant and "Copy reference". It belongs
// to the account it was opened for: it shows nothing for another session and closes on a change.
class NativeNaturalTransactionView : public QWidget {
    Q_OBJECT
public:
    NativeNaturalTransactionView(NativeNaturalTransaction item, std::optional<QString> ownerToken,
                                 NaturalSession& session, std::function<void()> dismiss, QWidget* parent = nullptr);

    const NativeNaturalTransaction& item() const { return item_; }
    bool copied() const { return copied_; }
    // Whether the content is on the page: only while the session is the owner's.
    bool showsContent() const;
    AskQuibbButton* askButton() const { return ask_; }
    MiniDesignAction* copyButton() const { return copy_; }
    QWidget* content() const { return content_; }

    void copyReference();

private:
    void sessionChanged();

    NativeNaturalTransaction item_;
    std::optional<QString> ownerToken_;
    NaturalSession& session_;
    std::function<void()> dismiss_;
    bool copied_ = false;
    QWidget* content_;
    AskQuibbButton* ask_;
    MiniDesignAction* copy_;
};

} // namespace tessary
