#pragma once

#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/account/SignInIdentifier.h"
#include "TessaryCore/base/StoreRead.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

namespace tessary {

struct AccountScreenServices;

// "Sign-in details": the account's e-mail address and phone number as the backend reports them, the sheet
// that adds or changes either, and the deletion of the account. Main thread.
class ProfileStore : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr const char* notConfirmedText = "The server did not confirm account deletion.";
    static constexpr const char* signInAgainText = "Please sign in again before deleting your account.";

    enum class FirstSection { loading, contact, none };
    struct Row {
        QString title;
        QString value; // "Add" when the account has none
        bool add = false;
    };

    explicit ProfileStore(AccountScreenServices services, QObject* parent = nullptr);
    ~ProfileStore() override;

    const std::optional<ProfileResponse>& profile() const { return profile_; }
    // Loading from the start, and from each read's beginning until the first read under way ends.
    bool isLoading() const { return read_.busy() || read_.generation() == 0; }
    const std::optional<QString>& errorMessage() const { return read_.error(); }
    bool isDeletingAccount() const { return deletion_.busy(); }
    std::optional<IdentifierType> openSheet() const { return sheet_; }
    bool showDeleteAccountConfirmation() const { return confirmingDeletion_; }

    FirstSection firstSection() const;
    bool deletionVisible() const;
    Row row(IdentifierType type) const;
    // Whether the sheet for this kind changes an identifier the account has (a present value, even empty).
    bool isChange(IdentifierType type) const;
    std::optional<QString> token() const;

    QCoro::Task<> loadProfile();
    void openIdentifierSheet(IdentifierType type);
    // However a sheet closed: the screen is current for analytics again and the profile is read anew.
    void sheetClosed();
    void tapDeleteAccount();
    void cancelDeletion();
    void confirmDeletion();
    QCoro::Task<> deleteAccount();

private:
    static QCoro::Task<ProfileResponse> readProfile(AccountScreenServices services, QString token);
    static QCoro::Task<bool> deleteAndSignOut(AccountScreenServices services, QString token);

    // Held apart: the widgets that draw the store see no state.
    std::unique_ptr<AccountScreenServices> services_;
    std::optional<ProfileResponse> profile_;
    std::optional<IdentifierType> sheet_;
    bool confirmingDeletion_ = false;
    StoreRead read_{this};
    // The deletion under way; its failure shows as the screen's error.
    StoreRead deletion_{this};
};

} // namespace tessary
