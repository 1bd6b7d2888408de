/*
 * Scrubs JSON by walking the parsed tree: a key's name is judged first, and text under other keys
 * goes through scrubString. scrubJsonValue and scrubMap call each other, so nested objects and
 * lists are covered too. scrubStructuredJson wraps the walk with parsing and writing, and treats
 * its input as plain text when either fails.
 */
#include "core/logging/pii_json_scrubber.h"

#include "core/logging/pii_scrubber.h"

#include <QSet>

namespace korvel {

bool isSensitiveKey(const QString& key)
{
    // Entries are in normalised form; one written with a hyphen or capital could never match.
    static const QSet<QString> keys{
        "authorization", "proxyauthorization", "xapikey",     "xauthtoken",   "cookie",       "cookies",
        "cookiejar",     "setcookie",          "password",    "passwd",       "credential",   "credentials",
        "secret",        "clientsecret",       "accesstoken", "refreshtoken", "sessiontoken", "idtoken",
        "identitytoken", "oauthtoken",         "potoken",     "csrftoken",    "visitordata",  "apikey",
        "token",         "session",            "sessionid"};
    QString normalised;
    normalised.reserve(key.size());
    for (const QChar c : key.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            normalised += c;
    }
    return keys.contains(normalised);
}

Json scrubJsonValue(const Json& value)
{
    if (value.is_string())
        return toStdString(scrubString(jsonString(value)));
    if (value.is_object())
        return scrubMap(value);
    if (value.is_array()) {
        Json list = Json::array();
        for (const Json& element : value)
            list.push_back(scrubJsonValue(element));
        return list;
    }
    return value;
}

Json scrubMap(const Json& map)
{
    // Objects stay here, so scrubJsonValue cannot send the same value back and loop.
    if (!map.is_object())
        return map.is_null() ? map : scrubJsonValue(map);
    Json scrubbed = Json::object();
    for (const auto& [key, value] : map.items()) {
        // The whole value goes, nested or not: {"session": {"n": 5}} becomes {"session":
        // "[REDACTED]"}.
        if (!value.is_null() && isSensitiveKey(QString::fromStdString(key)))
            scrubbed[key] = "[REDACTED]";
        else
            scrubbed[key] = scrubJsonValue(value);
    }
    return scrubbed;
}

QString scrubStructuredJson(const QString& text)
{
    const Json parsed = parseJsonLenient(text.toUtf8());
    if (parsed.is_discarded())
        return scrubString(text);
    try {
        return QString::fromStdString(scrubJsonValue(parsed).dump());
    } catch (const std::exception&) {
        return scrubString(text);
    }
}

} // namespace korvel
