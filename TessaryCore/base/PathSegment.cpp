/*
 * Percent-encodes text byte by byte. Both public functions share encodedSegment() and differ only
 * in the predicate that says which bytes stay as they are.
 */
#include "TessaryCore/base/PathSegment.h"

namespace tessary {

namespace {

bool unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

// Without the dot and tilde, "a.b" becomes "a%2Eb".
bool identifierSafe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool validUnicode(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A proper pair is stepped over as one. A lone surrogate has no UTF-8 form, and toUtf8()
        // would put a replacement in its place.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

// Every byte of the UTF-8 form but those `kept` as "%XX"; empty for what cannot stay one segment.
QString encodedSegment(QStringView text, bool (*kept)(char))
{
    if (text.isEmpty() || text == u"." || text == u".." || !validUnicode(text))
        return QString();
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (kept(c)) {
            out += QLatin1Char(c);
        } else {
            // Plain char may be signed, and a negative value would index outside the table. "é" is
            // the bytes C3 A9 and becomes "%C3%A9".
            const auto byte = static_cast<unsigned char>(c);
            out += u'%';
            out += QLatin1Char(hex[byte >> 4]);
            out += QLatin1Char(hex[byte & 0xF]);
        }
    }
    return out;
}

} // namespace

QString percentEncodedPathSegment(QStringView text)
{
    return encodedSegment(text, unreserved);
}

QString percentEncodedIdentifier(QStringView text)
{
    return encodedSegment(text, identifierSafe);
}

} // namespace tessary
