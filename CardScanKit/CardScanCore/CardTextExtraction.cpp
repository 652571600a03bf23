/*
 * Reads a card number and an expiry date out of the text lines of one frame. Lines are first
 * capped and joined into rows, so that a number or date split across neighbouring boxes can match
 * as one text. The number pass runs next, because the expiry pass ranks dates by their distance
 * from the line where the number was found. Dates from all enabled patterns gather in one scan
 * object, and the best is chosen only after the last line. The compiled patterns are the only
 * state shared between calls.
 */
#include "CardScanKit/CardScanCore/CardTextExtraction.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

// Compiled once, on first use (thread-safe); ICU's meaning of \s.
QRegularExpression compiled(const char* pattern)
{
    // The Unicode option widens \s to spaces such as the no-break space. The patterns spell digits
    // as [0-9], so those stay ASCII.
    QRegularExpression expression(QString::fromLatin1(pattern), QRegularExpression::UseUnicodePropertiesOption);
    expression.optimize();
    return expression;
}

// Gives nullopt for empty text or any character outside 0 to 9. There is no overflow check:
// callers pass at most four characters.
std::optional<int> asciiNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool startsWithAsciiFour(QStringView digits)
{
    return !digits.isEmpty() && digits.front() == u'4';
}

// The fallback -1 lies outside both ranges, so short or non-ASCII text simply does not match. The
// prefixes are 51 to 55 on two digits, or 2221 to 2720 on four.
bool mastercardPrefix(QStringView digits)
{
    const int p2 = asciiNumber(digits.left(2)).value_or(-1);
    const int p4 = digits.size() >= 4 ? asciiNumber(digits.left(4)).value_or(-1) : -1;
    return (p2 >= 51 && p2 <= 55) || (p4 >= 2221 && p4 <= 2720);
}

bool amexPrefix(QStringView digits)
{
    const auto p2 = asciiNumber(digits.left(2));
    return p2 && (*p2 == 34 || *p2 == 37);
}

// Counts code points, so a digit stored as a surrogate pair counts once.
qsizetype numberCharacters(QStringView text)
{
    qsizetype count = 0;
    for (char32_t scalar : text.toUcs4())
        if (QChar::isNumber(scalar))
            ++count;
    return count;
}

struct ExpiryHit {
    QString value;
    double distance = 0;
    bool labelled = false;
};

// Lives for one extract call and refers to the caller's options. Hits keep the order in which they
// were found, which later breaks ties.
struct ExpiryScan {
    const ValidationOptions& options;
    YearMonth now;
    std::vector<ExpiryHit> hits;
    std::optional<QString> preview;
    ExpiryIssue issue = ExpiryIssue::none;

    // Relies on the order of ExpiryIssue: once expired is raised, a later invalid does not replace
    // it.
    void raise(ExpiryIssue to) { issue = std::max(issue, to); }

    // The matches of one pattern in one line.
    void parse(const QRegularExpression& pattern, const OCRLine& line, double distance, bool labelled)
    {
        auto it = pattern.globalMatch(line.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            const auto month = asciiNumber(match.capturedView(1));
            const QStringView yearText = match.capturedView(2);
            const auto yearValue = asciiNumber(yearText);
            if (!month || !yearValue)
                continue;
            // Set before the range checks, so the first match is previewed even if refused:
            // "13/2027" previews as "13/27".
            if (!preview)
                preview = QString::asprintf("%02d/", *month) + yearText.right(2).toString();
            if (*month < 1 || *month > 12) {
                raise(ExpiryIssue::invalid);
                continue;
            }
            const int year = yearText.size() == 2 ? expiryFullYear(*yearValue, now.year) : *yearValue;
            // A card is good through its printed month: in June 2025, 06/25 passes and 05/25 is
            // expired. Under returnForReview an expired date still becomes a hit.
            if (year < now.year || (year == now.year && *month < now.month)) {
                raise(ExpiryIssue::expired);
                if (options.expiredCardPolicy != ExpiredCardPolicy::returnForReview)
                    continue;
            } else if (std::int64_t(year) > std::int64_t(now.year) + options.maximumFutureYears) {
                // In 2025 with a limit of 20 years, 2045 passes and 2046 is invalid. The sum is
                // taken in 64 bits so that a large limit cannot overflow int.
                raise(ExpiryIssue::invalid);
                continue;
            }
            // Two-digit years make "12/27" and "12/2027" the same value, so they do not count as
            // rivals later.
            hits.push_back({QString::asprintf("%02d/%02d", *month, year % 100), distance, labelled});
        }
    }
};

} // namespace

int expiryFullYear(int twoDigits, int currentYear)
{
    const int century = currentYear - currentYear % 100;
    // The next century is chosen only from year 80 on, for values up to 20 that would lie in the
    // past: in 2095, 03 becomes 2103. In 2025, 24 stays 2024 and so counts as expired.
    if (currentYear % 100 >= 80 && century + twoDigits < currentYear && twoDigits <= 20)
        return century + 100 + twoDigits;
    return century + twoDigits;
}

// For "59", 9 is added as it is and 5 doubles to 10, less 9 is 1; the sum of 10 passes. Empty text
// sums to 0 and passes too, so extract checks the length first.
bool luhnValid(QStringView number)
{
    const QList<uint> scalars = number.toUcs4();
    int sum = 0;
    bool doubled = false;
    for (auto it = scalars.crbegin(); it != scalars.crend(); ++it) {
        const int digit = QChar::digitValue(char32_t(*it));
        if (digit < 0)
            return false;
        int value = doubled ? digit * 2 : digit;
        if (value > 9)
            value -= 9;
        sum += value;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

// Holds the same prefix and length rules as CardBrands::detect. extract requires both to agree, so
// a new brand or length must be added to both.
bool hasPlausibleLength(QStringView digits)
{
    const qsizetype n = digits.size();
    if (startsWithAsciiFour(digits) && (n == 13 || n == 16 || n == 19))
        return true;
    if (n < 4 || !asciiNumber(digits.left(2)) || !asciiNumber(digits.left(4)))
        return false;
    if (mastercardPrefix(digits))
        return n == 16;
    if (amexPrefix(digits))
        return n == 15;
    return false;
}

std::optional<CardBrand> CardBrands::detect(QStringView digits)
{
    const qsizetype n = digits.size();
    if (startsWithAsciiFour(digits) && (n == 13 || n == 16 || n == 19))
        return CardBrand::visa;
    if (mastercardPrefix(digits) && n == 16)
        return CardBrand::mastercard;
    if (amexPrefix(digits) && n == 15)
        return CardBrand::amex;
    return std::nullopt;
}

const QRegularExpression& CardTextExtractor::numberPattern()
{
    // Matches 13 to 32 characters that begin and end with a digit, separators included, so the
    // digits must be counted afterwards. The lookarounds stop a match from starting or ending
    // inside a longer run of digits.
    static const QRegularExpression pattern = compiled("(?<![0-9])([0-9][0-9 -]{11,30}[0-9])(?![0-9])");
    return pattern;
}

const QRegularExpression& CardTextExtractor::separatedExpiryPattern()
{
    // In "12/2027" the two-digit choice takes "20", the lookahead sees another digit, and matching
    // falls back to the four-digit choice.
    static const QRegularExpression pattern =
        compiled("(?<![0-9])([0-9]{1,2})\\s*[/.-]\\s*([0-9]{2}|20[0-9]{2})(?![0-9])");
    return pattern;
}

const QRegularExpression& CardTextExtractor::spacedExpiryPattern()
{
    static const QRegularExpression pattern = compiled("(?<![0-9])([0-9]{1,2})\\s+([0-9]{2}|20[0-9]{2})(?![0-9])");
    return pattern;
}

const QRegularExpression& CardTextExtractor::compactExpiryPattern()
{
    // Any lone group of four digits fits, so a card group 1234 would read as 12/34; extract
    // therefore tries this on labelled lines only.
    static const QRegularExpression pattern = compiled("(?<![0-9])([0-9]{2})([0-9]{2})(?![0-9])");
    return pattern;
}

const QRegularExpression& CardTextExtractor::fragmentPattern()
{
    static const QRegularExpression pattern = compiled("(?<![0-9])([0-9][0-9 -]{6,28}[0-9])(?![0-9])");
    return pattern;
}

QString CardTextExtractor::digitsOf(QStringView group)
{
    QString out;
    out.reserve(group.size());
    for (QChar c : group)
        if (c.isNumber())
            out.append(c);
    return out;
}

std::vector<OCRLine> CardTextExtractor::mergedRows(const std::vector<OCRLine>& input)
{
    std::vector<OCRLine> lines(input.begin(),
                               input.begin() + std::min<qsizetype>(qsizetype(input.size()), maximumLines));
    for (OCRLine& line : lines)
        if (line.text.size() > maximumLineLength)
            line.text.truncate(maximumLineLength);
    std::vector<OCRLine> out = lines;
    // Walks `lines`, not `out`: `row` points into `lines`, and `out` may reallocate as it grows.
    // Nearness is judged from each line, so with tops 0.10, 0.12 and 0.14 the middle line joins
    // all three and the outer ones join two.
    for (const OCRLine& line : lines) {
        std::vector<const OCRLine*> row;
        for (const OCRLine& other : lines)
            if (std::abs(other.top - line.top) <= 0.025)
                row.push_back(&other);
        // A line is always near itself, so a count of one means it has no neighbour.
        if (row.size() < 2)
            continue;
        std::stable_sort(row.begin(), row.end(), [](const OCRLine* a, const OCRLine* b) { return a->left < b->left; });
        OCRLine joined;
        joined.top = line.top;
        joined.left = row.front()->left;
        joined.boundingBox = OCRBox::nullBox();
        QStringList texts;
        for (const OCRLine* member : row)
            texts.append(member->text);
        joined.text = texts.join(u' ');
        out.push_back(std::move(joined));
    }
    return out;
}

CardTextExtraction CardTextExtractor::extract(const std::vector<OCRLine>& input, const ValidationOptions& options,
                                              YearMonth now)
{
    const std::vector<OCRLine> lines = mergedRows(input);
    CardTextExtraction out;
    out.hasText = !input.empty();
    bool luhnFailure = false;
    bool brandFailure = false;
    std::optional<double> numberTop;

    for (const OCRLine& line : lines) {
        auto it = numberPattern().globalMatch(line.text);
        while (it.hasNext()) {
            const QString run = digitsOf(it.next().capturedView(1));
            // Counts digits without separators: "4111 1111 1111" fits the pattern with 14
            // characters but has only 12 digits.
            if (run.size() < 13 || run.size() > 19)
                continue;
            if (!out.digits)
                out.digits = run;
            if (!luhnValid(run)) {
                luhnFailure = true;
                continue;
            }
            const auto brand = CardBrands::detect(run);
            if (!hasPlausibleLength(run) || !brand || !options.supportedBrands.count(*brand)) {
                brandFailure = true;
                continue;
            }
            // Two different valid numbers make the frame undecidable, so everything but the first
            // number's digits is dropped and no expiry is read. The same number seen again, as in
            // a joined row, is accepted.
            if (out.number && *out.number != run) {
                CardTextExtraction twoNumbers;
                twoNumbers.digits = out.number;
                twoNumbers.hasText = true;
                twoNumbers.invalidNumber = true;
                return twoNumbers;
            }
            out.number = run;
            out.digits = run;
            numberTop = line.top;
        }
    }

    ExpiryScan scan{options, now, {}, {}, ExpiryIssue::none};
    const bool separated = options.expiryFormats.count(ExpiryFormat::separated);
    const bool spaced = options.expiryFormats.count(ExpiryFormat::spaced);
    const bool compact = options.expiryFormats.count(ExpiryFormat::labelledCompact);
    for (const OCRLine& line : lines) {
        bool labelled = false;
        for (const QString& label : options.expiryLabels)
            labelled = labelled || line.text.contains(label, Qt::CaseInsensitive);
        // Without a number every distance is 0, so ranking falls back to labels and the order
        // found.
        const double distance = numberTop ? std::abs(line.top - *numberTop) : 0.0;
        if (separated)
            scan.parse(separatedExpiryPattern(), line, distance, labelled);
        // Two spaced groups also occur inside card numbers. Unlabelled lines qualify only with
        // fewer than 7 number characters, which still admits "12 2027" with 6.
        if (spaced && (labelled || numberCharacters(line.text) < 7))
            scan.parse(spacedExpiryPattern(), line, distance, labelled);
        if (compact && labelled)
            scan.parse(compactExpiryPattern(), line, distance, true);
    }

    out.expiryPreview = scan.preview;
    out.expiryIssue = scan.issue;
    if (!scan.hits.empty()) {
        // Labelled dates come first, then those nearest the number; the stable sort keeps the
        // found order on ties.
        std::stable_sort(scan.hits.begin(), scan.hits.end(), [](const ExpiryHit& a, const ExpiryHit& b) {
            if (a.labelled != b.labelled)
                return a.labelled;
            return a.distance < b.distance;
        });
        const ExpiryHit& candidate = scan.hits.front();
        const auto rival = std::find_if(scan.hits.begin(), scan.hits.end(),
                                        [&](const ExpiryHit& hit) { return hit.value != candidate.value; });
        // The first different value is the strongest rival. With equal labelling, distances 0.10
        // and 0.12 are ambiguous and no expiry is set, while 0.10 and 0.20 let the nearer date
        // win. A labelled date beats an unlabelled one at any distance.
        if (rival != scan.hits.end() && rival->labelled == candidate.labelled
            && std::abs(rival->distance - candidate.distance) < 0.04) {
            out.expiryIssue = ExpiryIssue::ambiguous;
        } else {
            out.expiry = candidate.value;
            out.expiryPreview = candidate.value;
            out.expiryIssue = ExpiryIssue::none;
        }
    }
    // Failures count only when no valid number was found, so a misread elsewhere in the frame does
    // not spoil a good read. Both flags can be set together.
    out.unsupportedBrand = brandFailure && !out.number;
    out.invalidNumber = luhnFailure && !out.number;
    return out;
}

} // namespace tessary
