#pragma once

#include "TessaryCore/analytics/AnalyticsModels.h"

#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tessary {

// Where the facade hands events: the uploader. Every call returns at once; the work is done in order
// on the uploader's own worker, whatever thread the caller is on.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void capture(const QString& event, const AnalyticsJSONValue::Object& properties) = 0;
    virtual void identify(const QString& distinctID) = 0;
    virtual void reset() = 0;
    virtual void registerProperties(const AnalyticsJSONValue::Object& properties) = 0;
    virtual void requestFlush() = 0;
};

// The application's one entry to product analytics. Until it is configured every call does nothing,
// and what is captured then is lost. Never reports a failure.
class Analytics {
public:
    using Properties = std::map<AnalyticsPropertyKey, AnalyticsValue>;

    // First call only: makes the uploader. Later calls do nothing.
    static void configure(const std::function<std::unique_ptr<AnalyticsSink>()>& makeClient);
    static bool isConfigured();
    // The uploader, for the super-property registrations and the flush request; null until configured.
    static AnalyticsSink* client();

    static void capture(AnalyticsEventName name, const Properties& properties = {});
    static void capture(const AnalyticsEvent& event);
    static AnalyticsJSONValue::Object encodeProperties(const Properties& properties);
    // A screen view, unless the last screen view was of the same screen. Main thread.
    static void screen(AnalyticsScreen screen);
    static void identify(const QUuid& userID);
    static void reset();
    static void captureScreenshot(std::optional<AnalyticsScreen> showing);

    // Ends analytics for now (when the application quits, and between tests): the uploader is released and
    // every later call does nothing until the next configure.
    static void shutdown();
};

} // namespace tessary
