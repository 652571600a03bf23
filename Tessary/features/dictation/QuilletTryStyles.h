#pragma once

#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/dictation/DictationStyle.h"

#include <QCoroTask>
#include <QPointer>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace tessary {

class QuilletModel;

// The style preview: a text, a style, and the backend's restyling of one with the other. Every
// change of text, style, account or a withdrawn consent resets it, and a reset makes any answer
// still on its way stale. "Original" needs no request; other styles need the voice consent, and
// without it the preview turns into the consent question. Main thread.
class QuilletTryStyles : public ChangeNotifier {
    Q_OBJECT
public:
    explicit QuilletTryStyles(QuilletModel* model, QObject* parent = nullptr);
    ~QuilletTryStyles() override;

    const QString& text() const { return text_; }
    void setText(const QString& text);
    const DictationStyle& style() const { return style_; }
    void setStyle(const DictationStyle& style);
    const std::optional<QString>& output() const { return output_; }
    const std::optional<QString>& error() const { return read_.error(); }
    bool busy() const { return read_.busy(); }
    // The consent question is showing.
    bool consent() const { return consent_; }

    // The five presets, then the account's custom styles.
    std::vector<DictationStyle> styles() const;
    bool previewEnabled() const;

    void preview();
    // "Continue" in the consent question: consent recorded, then the preview again.
    void answerConsent();
    // "Not Now".
    void declineConsent() { assign(consent_, false); }
    void useStyle();
    void reset();

private:
    void modelChanged();

    QPointer<QuilletModel> model_;
    QString text_;
    DictationStyle style_ = DictationStyle::original();
    std::optional<QString> output_;
    bool consent_ = false;
    // Reset with every reset: an older preview's answer is dropped.
    StoreRead read_{this};
    std::optional<QString> token_;
    bool hadConsent_ = false;
};

} // namespace tessary
