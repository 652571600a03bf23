#pragma once

#include "TessaryCore/base/StoreRead.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <QPointer>
#include <QString>

#include <optional>

namespace tessary {

class AccountClient;
struct AccountScreenServices;

class OnboardingPath;

// The first onboarding screen's state and rules: one phone number field, checked and normalised by the
// phone rule, a send-code request, then the verification screen. Main thread.
class WelcomeSignUpStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* validationMessage = "Enter a valid phone number";
    enum class Border { destructive, accent, separator };

    WelcomeSignUpStore(AccountScreenServices services, OnboardingPath* path, QObject* parent = nullptr);
    ~WelcomeSignUpStore() override;

    const QString& identifier() const { return identifier_; }
    bool isLoading() const { return read_.busy(); }
    // The validation message, or what the request's failure says.
    const std::optional<QString>& errorMessage() const { return read_.error(); }
    bool showPhoneValidationAlert() const { return showPhoneValidationAlert_; }
    bool identifierFocused() const { return identifierFocused_; }

    bool hasInput() const;
    std::optional<QString> normalizedNumber() const;
    // The consent texts show while the number is valid.
    bool consentVisible() const { return normalizedNumber().has_value(); }
    // Continue needs input and no request running; whether the number is valid is told on the tap.
    bool continueEnabled() const { return !isLoading() && hasInput(); }
    // The line under the field: the sentence for the stored message.
    std::optional<QString> messageText() const;
    Border border() const;

    void setIdentifier(const QString& text);
    void setIdentifierFocused(bool focused);
    bool validatePhoneNumber(bool includeEmpty, bool showAlert);
    void sendCode(bool showAlert);
    void dismissAlert();

private:
    // Held apart: the widgets that draw the store see no state.
    std::unique_ptr<AccountScreenServices> services_;
    QPointer<OnboardingPath> path_;
    QString identifier_;
    bool showPhoneValidationAlert_ = false;
    bool identifierFocused_ = false;
    // The send-code request; its outcome is shown only while the screen is there.
    StoreRead read_{this};
};

} // namespace tessary
