#pragma once

#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/features/dictation/QuilletTryStyles.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QPlainTextEdit;

namespace tessary {

class MiniAppDetailPage;
class MiniDesignAction;
class QuilletModel;

// Previews what a writing style does to a sample text, and makes it the default.
class QuilletTryStylesView : public QWidget {
    Q_OBJECT
public:
    explicit QuilletTryStylesView(QuilletModel* model, QWidget* parent = nullptr);

    QuilletTryStyles& state() { return *state_; }
    QPlainTextEdit* textField() const { return text_; }
    QComboBox* picker() const { return picker_; }
    MiniDesignAction* previewButton() const { return preview_; }
    // "Use Style" while a result shows.
    QAbstractButton* useStyleButton() const;
    KitAlert* consentAlert() const { return alert_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void fillPicker();

    QuilletTryStyles* state_;
    QPlainTextEdit* text_;
    QComboBox* picker_;
    MiniDesignAction* preview_;
    QWidget* results_;
    QPointer<KitAlert> alert_;
    bool filling_ = false;
};

} // namespace tessary
