#pragma once

#include "TessaryCore/analytics/Analytics.h"

#include <QStringList>

#include <vector>

namespace tessary::test {

// An uploader that keeps what the facade hands it, in order.
struct RecordingSink : AnalyticsSink {
    QStringList calls; // "capture <event>", "identify <id>", "reset", "register", "flush"
    std::vector<AnalyticsJSONValue::Object> properties; // of each capture and registration

    void capture(const QString& event, const AnalyticsJSONValue::Object& p) override
    {
        calls << QStringLiteral("capture ") + event;
        properties.push_back(p);
    }
    void identify(const QString& id) override { calls << QStringLiteral("identify ") + id; }
    void reset() override { calls << QStringLiteral("reset"); }
    void registerProperties(const AnalyticsJSONValue::Object& p) override
    {
        calls << QStringLiteral("register");
        properties.push_back(p);
    }
    void requestFlush() override { calls << QStringLiteral("flush"); }

    // The properties of the last capture of `event`; empty when there was none.
    AnalyticsJSONValue::Object lastCapture(const QString& event) const
    {
        for (qsizetype i = calls.size() - 1, p = qsizetype(properties.size()) - 1; i >= 0; --i) {
            const bool hasProperties = calls[i].startsWith(QStringLiteral("capture ")) || calls[i] == u"register";
            if (calls[i] == QStringLiteral("capture ") + event)
                return properties[size_t(p)];
            if (hasProperties)
                --p;
        }
        return {};
    }
};

// Analytics configured with a recording uploader for as long as it lives.
class RecordedAnalytics {
public:
    RecordedAnalytics()
    {
        Analytics::shutdown();
        Analytics::configure([this] {
            auto made = std::make_unique<RecordingSink>();
            sink_ = made.get();
            return made;
        });
    }
    ~RecordedAnalytics() { Analytics::shutdown(); }
    RecordedAnalytics(const RecordedAnalytics&) = delete;
    RecordedAnalytics& operator=(const RecordedAnalytics&) = delete;

    RecordingSink& sink() const { return *sink_; }

private:
    RecordingSink* sink_ = nullptr;
};

} // namespace tessary::test
