#pragma once

#include "TessaryCore/account/APIDTOs.h"

#include <QCoroTask>
#include <QString>

namespace tessary {

// The account endpoints the application's state and screens use. Every call may fail by
// throwing APIError; arguments are taken by value because they must outlive the suspended call.
class AccountClient {
public:
    virtual ~AccountClient() = default;

    // Sends a one-time code to the one identifier the request names; no session needed.
    virtual QCoro::Task<AuthSendCodeResponse> sendCode(AuthSendCodeRequest request) = 0;
    virtual QCoro::Task<ProfileResponse> profile(QString token) = 0;
    virtual QCoro::Task<ProfileResponse> updateProfile(ProfilePatchRequest patch, QString token) = 0;
    virtual QCoro::Task<AuthVerifyResponse> verifyPhone(QString phone, QString code) = 0;
    virtual QCoro::Task<AuthVerifyResponse> verifyEmail(QString email, QString code) = 0;
    virtual QCoro::Task<DeleteAccountResponse> deleteAccount(QString token) = 0;
};

} // namespace tessary
