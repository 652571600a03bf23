#pragma once

#include "Tessary/features/money/ui/MoneySheet.h"
#include "TessaryCore/money/LinkBalanceStore.h"
#include "TessaryCore/money/NativeLinkBalanceSetupForm.h"

#include <QDialog>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessary {

class HapticFeedback;
class MiniDesignAction;

// The balance set-up sheet: whole dollars on the keypad (or the limit), the footnote, "Continue in Link",
// and under the limit field why a limit typed there is not taken.
class NativeLinkBalanceSetupView : public MoneySheet {
    Q_OBJECT
public:
    NativeLinkBalanceSetupView(NativeLinkBalanceSetupMode mode, NativeLinkBalance snapshot, LinkClient& client,
                               std::function<std::optional<QString>()> token, std::function<void(const QUrl&)> onOpen,
                               HapticFeedback& haptics, QWidget* parent = nullptr);

    NativeLinkBalanceSetupForm& form() const { return *form_; }
    MiniDesignAction* continueButton() const { return continue_; }
    // Why the limit typed keeps "Continue in Link" disabled, under the limit field (none without one).
    QLabel* limitProblemLabel() const { return limitProblem_; }

protected:
    void reject() override;

private:
    void refresh();

    NativeLinkBalanceSetupForm* form_;
    QLabel* amount_ = nullptr;
    QLineEdit* target_ = nullptr;
    QLineEdit* limit_ = nullptr;
    QLabel* limitProblem_ = nullptr;
    QLabel* note_;
    QLabel* error_;
    QLabel* unavailable_;
    QAbstractButton* cancel_;
    MiniDesignAction* continue_;
    QWidget* entry_ = nullptr;
    QWidget* content_;
    QScrollArea* scroll_;
};

// The Link balance card of the wallet tab, drawn from its model; it presents the set-up sheet.
class NativeLinkBalanceView : public QWidget {
    Q_OBJECT
public:
    NativeLinkBalanceView(LinkBalanceStore& model, LinkClient& client, std::function<std::optional<QString>()> token,
                          HapticFeedback& haptics, QWidget* parent = nullptr);

    LinkBalanceStore& model() const { return model_; }
    NativeLinkBalanceSetupView* sheet() const { return sheet_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void syncSheet();

    LinkBalanceStore& model_;
    LinkClient& client_;
    std::function<std::optional<QString>()> token_;
    HapticFeedback& haptics_;
    QVBoxLayout* body_;
    NativeLinkBalanceSetupView* sheet_ = nullptr;
};

} // namespace tessary
