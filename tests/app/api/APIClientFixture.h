#pragma once

#include "Tessary/api/APIClient.h"
#include "Tessary/api/AccountAPI.h"
#include "Tessary/api/ConversationAPI.h"
#include "Tessary/api/DeviceAPI.h"
#include "tests/support/APIFailure.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <type_traits>
#include <memory>
#include <vector>

namespace tessary::test {

// A client on the stand-in backend with version headers and a recorder that keeps every event.
class APIClientFixture : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl, std::nullopt, nullptr,
                                             APIClientAppVersionHeaders{QStringLiteral("1.2.3"), QStringLiteral("45")},
                                             [this](const AnalyticsEvent& event) { events.push_back(event); });
        account = std::make_unique<AccountAPI>(*client);
        devices = std::make_unique<DeviceAPI>(*client);
        conversation = std::make_unique<ConversationAPI>(*client);
    }

    // Runs the task and returns the APIError it failed with; fails the test when it succeeded.
    template <typename T>
    APIError failure(QCoro::Task<T>&& task)
    {
        try {
            runTask(std::move(task));
        } catch (const APIError& error) {
            return error;
        }
        ADD_FAILURE() << "the request succeeded";
        return APIError::invalidURL();
    }

    standin::RecordedRequest lastRequest() const
    {
        const auto all = server->requests();
        return all.isEmpty() ? standin::RecordedRequest{} : all.last();
    }

    std::unique_ptr<APIClient> client;
    std::unique_ptr<AccountAPI> account;
    std::unique_ptr<DeviceAPI> devices;
    std::unique_ptr<ConversationAPI> conversation;
    std::vector<AnalyticsEvent> events;
};

// Runs the event loop until the condition holds; false when it did not within the time given.
template <typename Condition>
bool processEventsUntil(Condition condition, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline QString propertyText(const AnalyticsEvent& event, AnalyticsPropertyKey key)
{
    const auto it = event.properties.find(key);
    if (it == event.properties.end()) {
        return QStringLiteral("<absent>");
    }
    return it->second.stringValue().value_or(QStringLiteral("<not text>"));
}

} // namespace tessary::test
