/*
 * Decodes base64url text strictly, reporting each failure as a BrowserReleaseError with the
 * caller's code, and encodes bytes in the same unpadded form.
 */
#include "features/browser/domain/strict_base64url.h"

#include "features/browser/domain/browser_release_error.h"

#include <sodium.h>

namespace korvel::browser {

namespace {
bool isBase64UrlCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
} // namespace

QByteArray decodeStrictBase64Url(const Json& value, const char* code, std::optional<qsizetype> exactLength) {
    if (!value.is_string())
        throw BrowserReleaseError(code);
    const std::string& text = value.get_ref<const std::string&>();
    // all_of is true for an empty text, so emptiness needs its own test.
    if (text.empty() || !std::all_of(text.begin(), text.end(), isBase64UrlCharacter))
        throw BrowserReleaseError(code);
    // Room for the whole groups of four plus one partial group: 43 characters give 43 / 4 * 3 + 3
    // = 33 bytes, enough for the 32 they hold.
    QByteArray bytes(qsizetype(text.size() / 4 * 3 + 3), Qt::Uninitialized);
    size_t length = 0;
    // libsodium refuses a length that no padding could make whole and
    // non-zero bits left over after the last byte.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), size_t(bytes.size()), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        throw BrowserReleaseError(code);
    bytes.truncate(qsizetype(length));
    if (exactLength && bytes.size() != *exactLength)
        throw BrowserReleaseError(code);
    return bytes;
}

// decodeStrictBase64Url reads this form back, except for empty bytes, whose text it refuses.
QByteArray encodeBase64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace korvel::browser
