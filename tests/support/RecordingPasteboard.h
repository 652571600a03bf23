/*
 * Implements the clipboard interface in memory: each copy is appended to a public list, and
 * reading returns the newest entry.
 */
#pragma once

#include "Tessary/platform/Pasteboard.h"

#include <optional>
#include <vector>

namespace tessary::test {

// A clipboard that keeps every text put on it.
class RecordingPasteboard : public Pasteboard {
public:
    void setText(const QString& text, bool sensitive) override
    {
        copied.push_back(text);
        lastSensitive = sensitive;
    }
    std::optional<QString> text() const override
    {
        return copied.empty() ? std::nullopt : std::optional(copied.back());
    }
    // Empties the history, so text() returns nullopt, but lastSensitive keeps its value.
    void clear() override { copied.clear(); }
    std::vector<QString> copied;
    bool lastSensitive = false;
};

} // namespace tessary::test
