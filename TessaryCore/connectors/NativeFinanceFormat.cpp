/*
 * Turns raw finance values into display texts and checks links before they are opened. Amounts
 * stay integers until they become an exact decimal text, which ICU then formats for the user's
 * locale, with a plain "amount code" text as the fallback. Dates degrade in steps: a timestamp
 * that does not parse is tried as a day, and a text that is no day either is shown as it came.
 * Nothing is kept between calls.
 */
#include "TessaryCore/connectors/NativeFinanceFormat.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/LocalizedDateFormat.h"

#include <QDate>
#include <QLocale>
#include <QTimeZone>

#include <unicode/numfmt.h>
#include <unicode/ucurr.h>

#include <memory>

namespace tessary {

namespace {

// "-12.34" for -1234 at scale 2, exact for every 64-bit amount.
QString decimalText(qint64 amount, int scale)
{
    // The sign is set aside first so that the zero padding and the point work on digits alone.
    const bool negative = amount < 0;
    // Unsigned so that the smallest amount negates without overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(amount) : quint64(amount);
    QString digits = QString::number(magnitude);
    if (scale > 0) {
        // At least one digit must stand before the point. For 5 at scale 2, two zeros are
        // prepended to give "005", and the point goes in at index 1: "0.05".
        if (digits.size() <= scale)
            digits.prepend(QString(scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - scale, u'.');
    }
    return negative ? u'-' + digits : digits;
}

// Checks the form of the code, three capital ASCII letters; whether ICU knows the currency is
// asked separately.
bool isCurrencyCode(QStringView code)
{
    if (code.size() != 3)
        return false;
    for (const QChar c : code)
        if (c < u'A' || c > u'Z')
            return false;
    return true;
}

} // namespace

QString NativeFinanceFormat::money(std::optional<qint64> amount, QStringView currency, bool cents)
{
    if (!amount)
        return QStringLiteral("Not returned");
    // Upper-casing comes before the form check, so "usd" is accepted as USD.
    const QString code = currency.toString().toUpper();
    const std::string localeName = QLocale().name().toStdString();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> formatter(
        icu::NumberFormat::createCurrencyInstance(icu::Locale(localeName.c_str()), status));
    if (U_FAILURE(status))
        formatter.reset();

    // A starting value for codes ICU does not know: the digits of the locale's own currency, or 2
    // without a formatter.
    int fractionDigits = formatter ? formatter->getMaximumFractionDigits() : 2;
    bool known = false;
    if (isCurrencyCode(code)) {
        const UChar* isoCode = reinterpret_cast<const UChar*>(code.utf16());
        UErrorCode availability = U_ZERO_ERROR;
        // The full date range lets currencies that are no longer in use count as known.
        known = ucurr_isAvailable(isoCode, U_DATE_MIN, U_DATE_MAX, &availability) && U_SUCCESS(availability);
        if (formatter) {
            UErrorCode set = U_ZERO_ERROR;
            formatter->setCurrency(isoCode, set);
            if (U_FAILURE(set))
                formatter.reset();
        }
        if (known) {
            UErrorCode digits = U_ZERO_ERROR;
            // The currency decides how many digits are minor units: 1234 is "12.34" for USD but
            // "1234" for JPY, which has none.
            const int32_t found = ucurr_getDefaultFractionDigits(isoCode, &digits);
            if (U_SUCCESS(digits))
                fractionDigits = found;
        }
    } else {
        // A code of another form cannot be given to ICU, and keeping the formatter would show the
        // amount in the locale's own currency.
        formatter.reset();
    }
    const QString decimal = decimalText(*amount, cents ? 2 : fractionDigits);
    if (formatter) {
        // Rounding matters when the text has more digits than the currency shows, as with
        // hundredths of a currency without minor units.
        formatter->setRoundingMode(icu::NumberFormat::kRoundHalfEven);
        const QByteArray utf8 = decimal.toLatin1();
        icu::UnicodeString out;
        UErrorCode formatted = U_ZERO_ERROR;
        // Formatting the decimal text instead of a double keeps large amounts exact. The
        // StringPiece does not own its bytes, so the byte array has to live until this call
        // returns.
        formatter->format(icu::StringPiece(utf8.constData(), int32_t(utf8.size())), out, nullptr, formatted);
        if (U_SUCCESS(formatted) && out.length() > 0)
            return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
    }
    return decimal + u' ' + code;
}

QString NativeFinanceFormat::label(QStringView key)
{
    QString text = key.toString().replace(u'_', u' ').toLower();
    if (!text.isEmpty()) {
        // The first character may be a surrogate pair.
        const qsizetype first = text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1;
        text = text.left(first).toUpper() + text.mid(first);
    }
    return text;
}

QString NativeFinanceFormat::category(QStringView key)
{
    static const struct {
        QStringView key;
        const char* label;
    } labels[] = {{u"investment_and_retirement_funds_transfer_out", "Investment transfers"},
                  {u"transfer_out_to_apps", "Transfers to apps"},
                  {u"credit_card_payment", "Card repayments"},
                  {u"taxis_and_rideshares", "Transport"}};
    // Keys are matched exactly, case included; the rest get the general sentence form.
    for (const auto& entry : labels)
        if (key == entry.key)
            return QString::fromLatin1(entry.label);
    return label(key);
}

QString NativeFinanceFormat::date(const std::optional<QString>& value)
{
    if (!value)
        return QStringLiteral("Unavailable");
    // Cutting to ten characters lets a full date-time such as "2024-03-05T10:00:00Z" pass as its
    // day.
    const QDate day = QDate::fromString(value->left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return *value;
    // UTC is used both to start the day and to print it, so the user's time zone cannot move the
    // date.
    const QTimeZone utc = QTimeZone::utc();
    return formatMediumDate(day.startOfDay(utc), utc, QLocale(QLocale::English, QLocale::UnitedStates));
}

QString NativeFinanceFormat::timestamp(const std::optional<QString>& value)
{
    if (!value)
        return QStringLiteral("Unavailable");
    const auto instant = parseInternetDateTime(*value);
    if (!instant)
        return date(value);
    return formatMediumDateTime(*instant, QTimeZone::systemTimeZone());
}

std::optional<QUrl> NativeFinanceFormat::secureURL(const std::optional<QString>& value,
                                                   const std::optional<QString>& host)
{
    if (!value)
        return std::nullopt;
    const QUrl url(*value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != u"https")
        return std::nullopt;
    const QString urlHost = url.host().toLower();
    if (urlHost.isEmpty())
        return std::nullopt;
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.authority(QUrl::FullyEncoded).contains(u'@'))
        return std::nullopt;
    // The link's host is in lower case by now while `host` is compared as given, so callers must
    // pass it in lower case.
    if (host && urlHost != *host)
        return std::nullopt;
    return url;
}

} // namespace tessary
