#pragma once

#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/AccountClient.h"

namespace tessary {

// The account endpoints over the application's transport.
class AccountAPI : public AccountClient {
public:
    explicit AccountAPI(APIClient& api);
    // Over the process-wide transport, APIClient::shared().
    static AccountAPI& shared();

    QCoro::Task<AuthSendCodeResponse> sendCode(AuthSendCodeRequest request) override;
    QCoro::Task<ProfileResponse> profile(QString token) override;
    QCoro::Task<ProfileResponse> updateProfile(ProfilePatchRequest patch, QString token) override;
    QCoro::Task<AuthVerifyResponse> verifyPhone(QString phone, QString code) override;
    QCoro::Task<AuthVerifyResponse> verifyEmail(QString email, QString code) override;
    QCoro::Task<DeleteAccountResponse> deleteAccount(QString token) override;

private:
    QCoro::Task<AuthVerifyResponse> verify(AuthVerifyRequest body);

    APIClient& api_;
};

} // namespace tessary
