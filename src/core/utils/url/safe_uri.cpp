/*
 * Reads the query and path of a Uri even when their percent escapes are not UTF-8. The readers
 * first try the strict Uri methods; when these throw UriFormatError, the raw text goes through
 * repairedQuery, which swaps malformed bytes for escaped U+FFFD, and is decoded again. The two
 * hasReadable checks run the same strict methods and report whether they throw, so a caller can
 * keep the raw text instead.
 */
#include "core/utils/url/safe_uri.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace korvel {

namespace {

// One pattern a thread: the keys are also made off the main thread, and a
// pattern shared between threads is compiled by whichever matches it first.
const QRegularExpression& escapeRun()
{
    // Neighbouring escapes are taken as one run, since a character such as "%C3%A9" spans several
    // and neither half decodes alone.
    thread_local const QRegularExpression pattern(QStringLiteral("(?:%[0-9A-Fa-f]{2})+"));
    return pattern;
}

QByteArray runBytes(QStringView run)
{
    QByteArray bytes;
    for (qsizetype i = 0; i + 2 < run.size(); i += 3)
        bytes.append(char(run.mid(i + 1, 2).toString().toInt(nullptr, 16)));
    return bytes;
}

// UTF-8 decoding in which each maximal malformed subpart becomes one U+FFFD,
// as the WHATWG encoding standard decodes.
QString decodeUtf8Replacing(const QByteArray& bytes)
{
    QString out;
    char32_t codePoint = 0;
    int needed = 0;
    int seen = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            if (byte <= 0x7F) {
                out += QChar(byte);
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
                codePoint = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                // The tighter second-byte ranges refuse overlong forms (after E0) and UTF-16
                // surrogates (after ED); below, F0 and F4 do so for overlong forms and values past
                // U+10FFFF.
                lower = byte == 0xE0 ? 0xA0 : 0x80;
                upper = byte == 0xED ? 0x9F : 0xBF;
                needed = 2;
                codePoint = byte & 0xF;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                lower = byte == 0xF0 ? 0x90 : 0x80;
                upper = byte == 0xF4 ? 0x8F : 0xBF;
                needed = 3;
                codePoint = byte & 0x7;
            } else {
                out += QChar::ReplacementCharacter;
            }
            continue;
        }
        // Resetting needed to 0 before stepping back makes the byte count as a lead byte next
        // time, so the loop cannot stall: E2 82 41 gives one U+FFFD, then "A".
        if (byte < lower || byte > upper) {
            codePoint = 0;
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            out += QChar::ReplacementCharacter;
            --i; // the byte starts over
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        codePoint = (codePoint << 6) | (byte & 0x3F);
        if (++seen == needed) {
            out += QString::fromUcs4(&codePoint, 1);
            codePoint = 0;
            needed = seen = 0;
        }
    }
    // A sequence cut off by the end of the bytes counts as one malformed part.
    if (needed != 0)
        out += QChar::ReplacementCharacter;
    return out;
}

// The query alone, repaired, so its map can be read.
Uri repairedQueryUri(const Uri& uri)
{
    // The leading "?" is the first delimiter parse meets, so a ":" in the query is not taken for
    // the end of a scheme.
    return Uri::parse(QLatin1Char('?') + repairedQuery(uri.query()));
}

} // namespace

QString repairedQuery(const QString& rawQuery)
{
    QString out;
    qsizetype last = 0;
    auto it = escapeRun().globalMatch(rawQuery);
    while (it.hasNext()) {
        const auto match = it.next();
        out += QStringView(rawQuery).mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const QByteArray bytes = runBytes(match.capturedView());
        // Stateless makes a sequence cut off at the end an error. decode() works lazily, so its
        // result must become a QString before hasError() means anything.
        QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = strict.decode(bytes);
        Q_UNUSED(decoded);
        if (!strict.hasError()) {
            out += match.capturedView();
            continue;
        }
        // The whole run is rewritten, valid escapes included: "%ff%41" becomes "%EF%BF%BD%41".
        const QString replaced = decodeUtf8Replacing(bytes);
        for (const unsigned char byte : replaced.toUtf8())
            appendPercentEscape(out, byte);
    }
    out += QStringView(rawQuery).mid(last);
    return out;
}

namespace SafeUriQuery {

QueryMap safeQueryParameters(const Uri& uri)
{
    try {
        return uri.queryParameters();
    } catch (const UriFormatError&) {
        return repairedQueryUri(uri).queryParameters();
    }
}

QueryMapAll safeQueryParametersAll(const Uri& uri)
{
    try {
        return uri.queryParametersAll();
    } catch (const UriFormatError&) {
        return repairedQueryUri(uri).queryParametersAll();
    }
}

// A missing query yields an empty map and so counts as readable.
bool hasReadableQuery(const Uri& uri)
{
    try {
        uri.queryParametersAll();
        return true;
    } catch (const UriFormatError&) {
        return false;
    }
}

} // namespace SafeUriQuery

namespace SafeUriPath {

QStringList safePathSegments(const Uri& uri)
{
    try {
        return uri.pathSegments();
    } catch (const UriFormatError&) {
        // The raw path is split before repair, so an escaped slash stays within its segment, and
        // valid segments decode as they would have.
        return decodedPathSegments(uri.path(), [](QStringView segment) {
            return Uri::decodeComponent(repairedQuery(segment.toString()), false);
        });
    }
}

bool hasReadablePath(const Uri& uri)
{
    try {
        uri.pathSegments();
        return true;
    } catch (const UriFormatError&) {
        return false;
    }
}

} // namespace SafeUriPath

} // namespace korvel
