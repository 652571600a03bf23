#pragma once

#include "CardScanKit/CardScanCore/CardTextExtraction.h"

#include <QString>

#include <vector>

namespace tessary::test {

// The digits followed by the check digit that makes them pass Luhn.
inline QString withCheckDigit(const QString& partial)
{
    for (int digit = 0; digit <= 9; ++digit) {
        const QString candidate = partial + QString::number(digit);
        if (luhnValid(candidate))
            return candidate;
    }
    return partial;
}

// A line at `top` (from the top of the image) starting at `left`, one line high.
inline OCRLine line(const QString& text, double top = 0.5, double left = 0.1)
{
    OCRBox box{left, 1 - top - 0.05, 0.5, 0.05, false};
    return OCRLine::fromBox(text, box);
}

// "4242 4242 4242 4242" from the digits.
inline QString grouped(const QString& digits)
{
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i && i % 4 == 0)
            out += u' ';
        out += digits[i];
    }
    return out;
}

inline const QString visa = QStringLiteral("4242424242424242");

} // namespace tessary::test
