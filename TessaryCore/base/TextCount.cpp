#include "TessaryCore/base/TextCount.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <limits>
#include <memory>

namespace tessary {

namespace {

// Length in UTF-16 units of the scalar that starts at `i`.
qsizetype scalarWidth(QStringView text, qsizetype i)
{
    return (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
}

// ICU's rules rather than QTextBoundaryFinder: Qt 6.4 can put a boundary inside a surrogate
// pair (an emoji before a spacing mark), which miscounts and cuts characters in half.
// One iterator per thread, since making one loads the rules.
icu::BreakIterator* graphemeIterator()
{
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

// Calls `visit` with the end of each cluster in order until it answers false.
template <typename Visit>
void forEachGraphemeEnd(QStringView text, Visit visit)
{
    icu::BreakIterator* iterator = graphemeIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    if (iterator && text.size() <= std::numeric_limits<int32_t>::max()) {
        utext_openUChars(&utext, reinterpret_cast<const UChar*>(text.utf16()), int64_t(text.size()), &status);
        iterator->setText(&utext, status);
    } else {
        status = U_UNSUPPORTED_ERROR;
    }
    if (U_FAILURE(status)) {
        // Without break rules, scalars are the closest safe unit.
        for (qsizetype i = 0; i < text.size();) {
            i += scalarWidth(text, i);
            if (!visit(i))
                break;
        }
    } else {
        for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next())
            if (!visit(qsizetype(end)))
                break;
    }
    utext_close(&utext);
}

} // namespace

qsizetype graphemeCount(QStringView text)
{
    qsizetype count = 0;
    forEachGraphemeEnd(text, [&count](qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QString leftGraphemes(QStringView text, qsizetype limit)
{
    qsizetype end = 0;
    qsizetype taken = 0;
    if (limit > 0) {
        forEachGraphemeEnd(text, [&](qsizetype next) {
            end = next;
            return ++taken < limit;
        });
    }
    return text.first(end).toString();
}

GraphemePrefix graphemePrefix(QStringView text, qsizetype limit)
{
    GraphemePrefix prefix;
    // ASCII breaks between any two characters but CR and LF, so it is counted without ICU and
    // only as far as the limit; ICU takes over from the last cluster before other text, which
    // a combining mark could still extend.
    qsizetype lastStart = 0;
    while (prefix.units < text.size()) {
        const char16_t c = text[prefix.units].unicode();
        if (c >= 0x80)
            break;
        if (prefix.count >= limit) {
            prefix.whole = false;
            return prefix;
        }
        lastStart = prefix.units;
        const bool pair = c == u'\r' && prefix.units + 1 < text.size() && text[prefix.units + 1] == u'\n';
        prefix.units += pair ? 2 : 1;
        ++prefix.count;
    }
    if (prefix.units == text.size())
        return prefix;
    if (prefix.count > 0) {
        prefix.units = lastStart;
        --prefix.count;
    }
    const QStringView rest = text.sliced(prefix.units);
    qsizetype restUnits = 0;
    if (prefix.count < limit) {
        forEachGraphemeEnd(rest, [&](qsizetype next) {
            restUnits = next;
            return ++prefix.count < limit;
        });
    }
    prefix.units += restUnits;
    prefix.whole = prefix.units == text.size();
    return prefix;
}

QString boundedClusters(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    forEachGraphemeEnd(text, [&](qsizetype end) {
        // A short cluster is within both bounds, whatever it holds.
        if (end - start <= maxClusterMarks + 1) {
            out += text.sliced(start, end - start);
            start = end;
            return true;
        }
        qsizetype kept = 0;
        qsizetype marks = 0;
        for (qsizetype i = start; i < end;) {
            const qsizetype width = scalarWidth(text, i);
            const char32_t scalar = width == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
            const auto category = QChar::category(scalar);
            const bool mark = i > start
                              && (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
                                  || category == QChar::Mark_Enclosing);
            if (kept + width > maxClusterUnits)
                break;
            if (!mark || marks++ < maxClusterMarks) {
                out += text.sliced(i, width);
                kept += width;
            }
            i += width;
        }
        start = end;
        return true;
    });
    return out;
}

QStringView firstGrapheme(QStringView text)
{
    qsizetype end = 0;
    forEachGraphemeEnd(text, [&end](qsizetype next) {
        end = next;
        return false;
    });
    return text.first(end);
}

QStringView lastGrapheme(QStringView text)
{
    if (text.isEmpty())
        return text;
    icu::BreakIterator* iterator = graphemeIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    qsizetype start = -1;
    if (iterator && text.size() <= std::numeric_limits<int32_t>::max()) {
        utext_openUChars(&utext, reinterpret_cast<const UChar*>(text.utf16()), int64_t(text.size()), &status);
        iterator->setText(&utext, status);
        if (U_SUCCESS(status)) {
            iterator->last();
            const int32_t previous = iterator->previous();
            start = previous == icu::BreakIterator::DONE ? 0 : qsizetype(previous);
        }
    }
    utext_close(&utext);
    if (start < 0) {
        // Without break rules, the last scalar.
        start = text.size() - 1;
        if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate())
            --start;
    }
    return text.sliced(start);
}

void forEachGrapheme(QStringView text, const std::function<bool(QStringView cluster)>& visit)
{
    qsizetype start = 0;
    forEachGraphemeEnd(text, [&](qsizetype end) {
        const QStringView cluster = text.sliced(start, end - start);
        start = end;
        return visit(cluster);
    });
}

qsizetype scalarCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); i += scalarWidth(text, i))
        ++count;
    return count;
}

QString leftScalars(QStringView text, qsizetype limit)
{
    qsizetype i = 0;
    for (qsizetype taken = 0; taken < limit && i < text.size(); ++taken)
        i += scalarWidth(text, i);
    return text.first(i).toString();
}

} // namespace tessary
