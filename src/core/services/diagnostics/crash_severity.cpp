/*
 * Rates a crash by looking for fixed phrases in its lowercased message and stack trace. Severe
 * messages are tried first, then the engine bridge's mark in the stack, then minor messages, and
 * what matches nothing is medium. Phrases in the tables must be lowercase, or they can never
 * match.
 */
#include "core/services/diagnostics/crash_severity.h"

#include <array>
#include <utility>

namespace korvel {

namespace {

// Frames of the engine bridge name its library.
constexpr auto kEngineBridgeMark = "korvel_native";

struct MessageRule {
    const char* words;
    const char* severity;
};

// Order matters: "PlatformException: database is locked" is critical because the database phrase
// stands before the exception name.
constexpr std::array<MessageRule, 10> kSevereMessages{{
    {"sqliteexception", "critical"},
    {"database is locked", "critical"},
    {"database disk image is malformed", "critical"},
    {"out of memory", "critical"},
    {"outofmemoryerror", "critical"},
    {"has been disposed", "high"},
    {"missingpluginexception", "high"},
    {"platformexception", "high"},
    {"no host specified in uri", "high"},
    {"assertion failed", "high"},
}};

constexpr std::array<const char*, 3> kMinorMessages{"layout overflowed", "overflowed by", "deprecated"};

} // namespace

QString classifyCrashSeverity(const QString& message, const std::optional<QString>& stackTrace)
{
    const QString text = message.toLower();
    const QString stack = stackTrace.value_or(QString()).toLower();
    for (const auto& rule : kSevereMessages) {
        if (text.contains(QLatin1String(rule.words)))
            return QLatin1String(rule.severity);
    }
    // Tested before the minor phrases, so a "deprecated" message with a bridge frame in its stack
    // is high, not low.
    if (stack.contains(QLatin1String(kEngineBridgeMark)))
        return QStringLiteral("high");
    for (const char* words : kMinorMessages) {
        if (text.contains(QLatin1String(words)))
            return QStringLiteral("low");
    }
    return QStringLiteral("medium");
}

} // namespace korvel
