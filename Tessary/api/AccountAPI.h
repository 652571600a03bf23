/*
 * Fulfils the AccountClient interface with coroutines that take their arguments by value, so a
 * call keeps its own copies while suspended and the caller's strings may go away.
 */
#pragma once

#include "Tessary/api/APIArea.h"
#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/AccountClient.h"

namespace tessary {

// The account endpoints over the application's transport.
class AccountAPI : public APIArea<AccountAPI, AccountClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<AuthSendCodeResponse> sendCode(AuthSendCodeRequest request) override;
    QCoro::Task<ProfileResponse> profile(QString token) override;
    QCoro::Task<ProfileResponse> updateProfile(ProfilePatchRequest patch, QString token) override;
    QCoro::Task<AuthVerifyResponse> verifyPhone(QString phone, QString code) override;
    QCoro::Task<AuthVerifyResponse> verifyEmail(QString email, QString code) override;
    QCoro::Task<DeleteAccountResponse> deleteAccount(QString token) override;

private:
    // Common last step of verifyPhone and verifyEmail, which choose the body.
    QCoro::Task<AuthVerifyResponse> verify(AuthVerifyRequest body);
};

} // namespace tessary
