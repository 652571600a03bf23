/*
 * Stores each frame's digit fragments as counted and dated entries, and tries to join two of them
 * into a whole number. The observe method first drops entries that are too old, then adds the
 * frame's fragments, then tests ordered pairs of those read often enough. Counts and times sit in
 * two maps with the same keys, so an entry is written to and erased from both together.
 */
#include "CardScanKit/CardScanCore/PartialPANTracker.h"

#include <QRegularExpression>

#include <set>

namespace tessary {

PartialPANTracker::PartialPANTracker(PartialNumberOptions options, ValidationOptions validation)
    : options_(options), validation_(std::move(validation))
{
}

void PartialPANTracker::reset()
{
    seen_.clear();
    times_.clear();
    bestFragment_.reset();
    lastSeen_ = 0;
}

std::optional<QString> PartialPANTracker::observe(const std::vector<OCRLine>& lines, double now)
{
    if (!options_.enabled)
        return std::nullopt;
    // Zero means that no fragment has been stored since the last reset, so the gap is not measured
    // then.
    if (lastSeen_ > 0 && now - lastSeen_ > options_.retention)
        reset();
    for (auto it = times_.begin(); it != times_.end();) {
        if (now - it->second > options_.retention) {
            seen_.erase(it->first);
            it = times_.erase(it);
        } else {
            ++it;
        }
    }
    bestFragment_.reset();
    for (const auto& [fragment, count] : seen_)
        if (!bestFragment_ || fragment.size() > bestFragment_->size())
            bestFragment_ = fragment;

    // A set, so a fragment that appears twice in one frame adds one read, not two.
    std::set<QString> frame;
    for (const OCRLine& line : CardTextExtractor::mergedRows(lines)) {
        auto it = CardTextExtractor::fragmentPattern().globalMatch(line.text);
        while (it.hasNext()) {
            const QString digits = CardTextExtractor::digitsOf(it.next().capturedView(1));
            if (digits.size() >= 8 && digits.size() <= 14)
                frame.insert(digits);
        }
    }
    if (frame.empty())
        return std::nullopt;

    std::set<QString> distinct(frame);
    for (const auto& [fragment, count] : seen_)
        distinct.insert(fragment);
    // Held and new fragments count together. Going over the limit drops them all, this frame's
    // included, and counting starts again with the next frame.
    if (std::int64_t(distinct.size()) > options_.maxFragments) {
        reset();
        return std::nullopt;
    }

    lastSeen_ = now;
    for (const QString& fragment : frame) {
        times_[fragment] = now;
        std::int64_t& count = seen_[fragment];
        count = std::min(count + 1, options_.readsPerFragment);
        if (!bestFragment_ || bestFragment_->size() < fragment.size())
            bestFragment_ = fragment;
    }

    std::vector<QString> reliable;
    for (const auto& [fragment, count] : seen_)
        if (count >= options_.readsPerFragment)
            reliable.push_back(fragment);

    std::set<QString> candidates;
    for (const QString& a : reliable) {
        for (const QString& b : reliable) {
            if (a == b)
                continue;
            const qsizetype shorter = std::min(a.size(), b.size());
            if (options_.minimumOverlap >= shorter)
                continue;
            // The end of a must equal the start of b over k digits: two 10-digit fragments that
            // share 4 give 10 + 10 - 4 = 16 digits.
            for (qsizetype k = qsizetype(options_.minimumOverlap); k < shorter; ++k) {
                if (QStringView(a).right(k) != QStringView(b).left(k))
                    continue;
                const QString stitched = a + b.mid(k);
                if (stitched.size() < 13 || stitched.size() > 19 || !luhnValid(stitched)
                    || !hasPlausibleLength(stitched))
                    continue;
                const auto brand = CardBrands::detect(stitched);
                if (brand && validation_.supportedBrands.count(*brand))
                    candidates.insert(stitched);
            }
        }
    }
    // The same number reached through several pairs is one entry in the set, so it still counts as
    // a single candidate.
    if (candidates.size() == 1)
        return *candidates.begin();
    return std::nullopt;
}

} // namespace tessary
