/*
 * Turns each account operation into one HTTP call through api_ and returns the typed answer.
 * Asking for a code and verifying it go out without a token, while the profile and deletion calls
 * pass the caller's. Phone and email verification differ just in the body they build and meet in
 * verify. Errors thrown by the transport reach whoever awaits the task.
 */
#include "Tessary/api/AccountAPI.h"

namespace tessary {

QCoro::Task<AuthSendCodeResponse> AccountAPI::sendCode(AuthSendCodeRequest request)
{
    auto task = api_.send<AuthSendCodeResponse>(QStringLiteral("/auth/send-code"), std::move(request), std::nullopt);
    co_return co_await std::move(task);
}

QCoro::Task<ProfileResponse> AccountAPI::profile(QString token)
{
    auto task = api_.get<ProfileResponse>(QStringLiteral("/auth/profile"), {}, token);
    co_return co_await std::move(task);
}

QCoro::Task<ProfileResponse> AccountAPI::updateProfile(ProfilePatchRequest patch, QString token)
{
    auto task = api_.patch<ProfileResponse>(QStringLiteral("/auth/profile"), std::move(patch), token);
    co_return co_await std::move(task);
}

QCoro::Task<AuthVerifyResponse> AccountAPI::verifyPhone(QString phone, QString code)
{
    // Both strings are moved into the body, so neither may be read after this line.
    auto task = verify(AuthVerifyRequest::withPhone(std::move(phone), std::move(code)));
    co_return co_await std::move(task);
}

QCoro::Task<AuthVerifyResponse> AccountAPI::verifyEmail(QString email, QString code)
{
    auto task = verify(AuthVerifyRequest::withEmail(std::move(email), std::move(code)));
    co_return co_await std::move(task);
}

QCoro::Task<DeleteAccountResponse> AccountAPI::deleteAccount(QString token)
{
    auto task = api_.deleteRecord<DeleteAccountResponse>(QStringLiteral("/me"), std::move(token), false);
    co_return co_await std::move(task);
}

QCoro::Task<AuthVerifyResponse> AccountAPI::verify(AuthVerifyRequest body)
{
    auto task = api_.send<AuthVerifyResponse>(QStringLiteral("/auth/verify"), std::move(body), std::nullopt);
    co_return co_await std::move(task);
}

} // namespace tessary
