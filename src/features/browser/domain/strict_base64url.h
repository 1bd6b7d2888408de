#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <optional>

namespace korvel::browser {

// The bytes of a base64url text without fill characters; anything looser
// (not a text, "=", other characters, stray bits, a wrong decoded length)
// fails with a BrowserReleaseError carrying `code`.
QByteArray decodeStrictBase64Url(const Json& value, const char* code,
                                 std::optional<qsizetype> exactLength = {});

QByteArray encodeBase64Url(const QByteArray& bytes);

} // namespace korvel::browser
