#pragma once

#include <QString>
#include <QStringView>

namespace tessary {

// Text as exactly one URL path segment: the unreserved characters (A–Z, a–z, 0–9, "-", ".", "_",
// "~") stay, every other byte of the UTF-8 form is "%XX" in upper-case hex. Empty when the text
// cannot stay one segment: empty, "." or ".." (which servers and proxies resolve into another
// path), or not valid Unicode (a lone surrogate).
QString percentEncodedPathSegment(QStringView text);
// The same keeping only A–Z, a–z, 0–9, "-" and "_": an identifier whose every dot and tilde is
// encoded too.
QString percentEncodedIdentifier(QStringView text);

} // namespace tessary
