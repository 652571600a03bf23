#include "CardScanKit/CardScanCore/PartialPANTracker.h"

#include <QRegularExpression>

#include <set>

namespace tessary {

PartialPANTracker::PartialPANTracker(PartialNumberOptions options, ValidationOptions validation)
    : m_options(options), m_validation(std::move(validation))
{
}

void PartialPANTracker::reset()
{
    m_seen.clear();
    m_times.clear();
    m_bestFragment.reset();
    m_lastSeen = 0;
}

std::optional<QString> PartialPANTracker::observe(const std::vector<OCRLine>& lines, double now)
{
    if (!m_options.enabled)
        return std::nullopt;
    if (m_lastSeen > 0 && now - m_lastSeen > m_options.retention)
        reset();
    for (auto it = m_times.begin(); it != m_times.end();) {
        if (now - it->second > m_options.retention) {
            m_seen.erase(it->first);
            it = m_times.erase(it);
        } else {
            ++it;
        }
    }
    m_bestFragment.reset();
    for (const auto& [fragment, count] : m_seen)
        if (!m_bestFragment || fragment.size() > m_bestFragment->size())
            m_bestFragment = fragment;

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
    for (const auto& [fragment, count] : m_seen)
        distinct.insert(fragment);
    if (std::int64_t(distinct.size()) > m_options.maxFragments) {
        reset();
        return std::nullopt;
    }

    m_lastSeen = now;
    for (const QString& fragment : frame) {
        m_times[fragment] = now;
        std::int64_t& count = m_seen[fragment];
        count = std::min(count + 1, m_options.readsPerFragment);
        if (!m_bestFragment || m_bestFragment->size() < fragment.size())
            m_bestFragment = fragment;
    }

    std::vector<QString> reliable;
    for (const auto& [fragment, count] : m_seen)
        if (count >= m_options.readsPerFragment)
            reliable.push_back(fragment);

    std::set<QString> candidates;
    for (const QString& a : reliable) {
        for (const QString& b : reliable) {
            if (a == b)
                continue;
            const qsizetype shorter = std::min(a.size(), b.size());
            if (m_options.minimumOverlap >= shorter)
                continue;
            for (qsizetype k = qsizetype(m_options.minimumOverlap); k < shorter; ++k) {
                if (QStringView(a).right(k) != QStringView(b).left(k))
                    continue;
                const QString stitched = a + b.mid(k);
                if (stitched.size() < 13 || stitched.size() > 19 || !luhnValid(stitched)
                    || !hasPlausibleLength(stitched))
                    continue;
                const auto brand = CardBrands::detect(stitched);
                if (brand && m_validation.supportedBrands.count(*brand))
                    candidates.insert(stitched);
            }
        }
    }
    if (candidates.size() == 1)
        return *candidates.begin();
    return std::nullopt;
}

} // namespace tessary
