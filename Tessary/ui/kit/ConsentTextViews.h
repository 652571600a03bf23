#pragma once

#include "Tessary/ui/kit/MiniDesignText.h"

#include <QLabel>

namespace tessary {

// The consent to receive one-time codes by SMS: small centred text in the tertiary colour.
class PhoneSMSConsentText : public MiniDesignLabel {
    Q_OBJECT
public:
    explicit PhoneSMSConsentText(QWidget* parent = nullptr);
};

// The acceptance of the terms and the privacy notice; the two labels are bold links that open in the
// default browser and keep the colour of the words around them.
class SignUpLegalLinksText : public QLabel {
    Q_OBJECT
public:
    explicit SignUpLegalLinksText(QWidget* parent = nullptr);

    // The sentence as read, without the links.
    QString plainText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    QColor ink_;
};

} // namespace tessary
