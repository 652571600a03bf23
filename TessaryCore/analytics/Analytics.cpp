/*
 * Passes product events from the application to one process-wide sink. Typed keys and values are
 * turned into raw names and JSON values here before the sink gets them, and without a sink the
 * events are dropped silently. Screen views are also compared with the last one recorded, a memory
 * that reset and shutdown clear. After shutdown, configure can run again.
 */
#include "TessaryCore/analytics/Analytics.h"

namespace tessary {

namespace {

// Written once by configure, before any other call; lastScreen only on the main thread.
struct State {
    bool configured = false;
    std::unique_ptr<AnalyticsSink> client;
    std::optional<AnalyticsScreen> lastScreen;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void Analytics::configure(const std::function<std::unique_ptr<AnalyticsSink>()>& makeClient)
{
    State& s = state();
    if (s.configured)
        return;
    // An empty or null-returning maker still counts as configured, so later configure calls do
    // nothing until shutdown.
    s.client = makeClient ? makeClient() : nullptr;
    s.configured = true;
}

bool Analytics::isConfigured()
{
    return state().configured;
}

AnalyticsSink* Analytics::client()
{
    // The state keeps ownership; the pointer is dead after shutdown, so fetch it anew for each
    // use.
    return state().client.get();
}

AnalyticsJSONValue::Object Analytics::encodeProperties(const Properties& properties)
{
    AnalyticsJSONValue::Object out;
    for (const auto& [key, value] : properties)
        out.insert_or_assign(analyticsRawValue(key), value.jsonValue());
    return out;
}

void Analytics::capture(AnalyticsEventName name, const Properties& properties)
{
    if (AnalyticsSink* sink = client())
        sink->capture(analyticsRawValue(name), encodeProperties(properties));
}

void Analytics::capture(const AnalyticsEvent& event)
{
    capture(event.name, event.properties);
}

void Analytics::screen(AnalyticsScreen screen)
{
    State& s = state();
    // A view arriving before configure is not remembered either, so the same screen is still
    // reported once configured.
    if (!s.configured || s.lastScreen == screen)
        return;
    s.lastScreen = screen;
    if (s.client)
        s.client->capture(QStringLiteral("$screen"), {{QStringLiteral("$screen_name"),
                                                       AnalyticsJSONValue::fromString(analyticsRawValue(screen))}});
}

void Analytics::identify(const QUuid& userID)
{
    AnalyticsSink* sink = client();
    if (!sink)
        return;
    sink->identify(analyticsUuid(userID));
    sink->registerProperties({{QStringLiteral("authenticated"), AnalyticsJSONValue::fromBool(true)}});
}

void Analytics::reset()
{
    State& s = state();
    if (!s.configured)
        return;
    if (s.client)
        s.client->reset();
    // Forgetting the screen lets the next view be sent even if it is the same one as before the
    // reset.
    s.lastScreen.reset();
    // Registered after the sink's reset, so that a reset which clears registered properties cannot
    // wipe this flag.
    if (s.client)
        s.client->registerProperties({{QStringLiteral("authenticated"), AnalyticsJSONValue::fromBool(false)}});
}

void Analytics::captureScreenshot(std::optional<AnalyticsScreen> showing)
{
    AnalyticsSink* sink = client();
    if (!sink)
        return;
    AnalyticsJSONValue::Object properties;
    // With no known screen the key is left out, not sent empty.
    if (showing)
        properties.emplace(QStringLiteral("screen"), AnalyticsJSONValue::fromString(analyticsRawValue(*showing)));
    sink->capture(QStringLiteral("screenshot_taken"), properties);
}

void Analytics::shutdown()
{
    State& s = state();
    s.client.reset();
    s.configured = false;
    s.lastScreen.reset();
}

} // namespace tessary
