#pragma once

namespace tessary {

class APIClient;

namespace detail {

// The process-wide client, for the areas' headers, which do not see APIClient's.
APIClient& sharedAPIClient();

} // namespace detail

// One area's calls over the application's transport; `Client` is the interface its stores call.
template <typename Self, typename... Client>
class APIArea : public Client... {
public:
    explicit APIArea(APIClient& api) : api_(api) { }
    // The area over the process-wide client.
    static Self& shared()
    {
        static Self* area = new Self(detail::sharedAPIClient());
        return *area;
    }

protected:
    APIClient& api_;
};

} // namespace tessary
