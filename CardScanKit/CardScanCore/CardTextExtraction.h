#pragma once

#include "CardScanKit/CardScanCore/CardScannerConfiguration.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class QRegularExpression;

namespace tessary {

// A box in normalised image coordinates with the origin at the bottom left, as the recogniser
// reports it; null for a joined row line.
struct OCRBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool null = false;

    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    double maxY() const { return y + height; }
    static OCRBox nullBox() { return {0, 0, 0, 0, true}; }
    bool operator==(const OCRBox&) const = default;
};

// One recognised line of text of a frame.
struct OCRLine {
    QString text;
    double top = 0; // of the box's top edge from the top of the image, as a fraction of its height
    double left = 0; // the box's least x
    OCRBox boundingBox;

    bool operator==(const OCRLine&) const = default;
    // A line of the recogniser, its top and left taken from the box.
    static OCRLine fromBox(QString text, OCRBox box) { return {std::move(text), 1 - box.maxY(), box.x, box}; }
};

// What was wrong with a frame's expiry candidates, lightest first.
enum class ExpiryIssue { none, invalid, expired, ambiguous };

// What one frame says about the card.
struct CardTextExtraction {
    std::optional<QString> number; // the frame's one valid card number, digits only
    std::optional<QString> digits; // the first run of 13 to 19 digits, or the valid number
    std::optional<QString> expiry; // "MM/YY"
    std::optional<QString> expiryPreview; // what the first expiry-looking text said, even when invalid
    bool hasText = false;
    bool unsupportedBrand = false;
    bool invalidNumber = false;
    ExpiryIssue expiryIssue = ExpiryIssue::none;

    bool operator==(const CardTextExtraction&) const = default;
};

enum class CardValidationStatus { valid, expiredRequiresReview };

// What a completed scan delivers to its host.
struct CardScanResult {
    CardValidationStatus validationStatus = CardValidationStatus::valid;
    QString cardNumber; // digits only
    std::optional<QString> expiry{};

    bool operator==(const CardScanResult&) const = default;

    std::optional<CardBrand> brand() const { return CardBrands::detect(cardNumber); }
    bool isExpiryMissing() const { return !expiry; }
};

// The year and month the extraction measures expiry dates against, in the user's calendar.
struct YearMonth {
    int year = 2000;
    int month = 1;
};

// The full year of a two-digit expiry year read in `currentYear`: in its century, or the next one
// late in a century (read in 2085, 05 is 2105 and 25 is 2025).
int expiryFullYear(int twoDigits, int currentYear);

// Passes the check digit: from the last character to the first, every second doubled (less 9 over 9).
bool luhnValid(QStringView number);
// A Visa length (13, 16, 19) for a number starting with 4, else the length of the Mastercard or
// American Express prefix it has.
bool hasPlausibleLength(QStringView digits);

// Turns one frame's lines into what they say about the card. Keeps nothing between frames.
struct CardTextExtractor {
    // A frame holds at most this many lines of at most this many characters; the rest is dropped
    // before rows are joined (a row of n lines yields n joined lines of all their texts).
    static constexpr qsizetype maximumLines = 256;
    static constexpr qsizetype maximumLineLength = 128;

    static CardTextExtraction extract(const std::vector<OCRLine>& lines, const ValidationOptions& options,
                                      YearMonth now);
    // The lines, then one joined line per member of every row of two or more lines whose tops lie
    // within 0.025: its texts by `left`, joined by a space.
    static std::vector<OCRLine> mergedRows(const std::vector<OCRLine>& lines);

    static const QRegularExpression& numberPattern();
    static const QRegularExpression& separatedExpiryPattern();
    static const QRegularExpression& spacedExpiryPattern();
    static const QRegularExpression& compactExpiryPattern();
    static const QRegularExpression& fragmentPattern(); // the partial-number tracker's

    // The characters of group 1 of a match that are numbers.
    static QString digitsOf(QStringView group);
};

} // namespace tessary
