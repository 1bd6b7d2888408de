#pragma once

#include <QString>
#include <chrono>

namespace korvel::ToastRules {

// 1000 ms plus 55 ms per user-perceived character, clamped to 6..14 s, or to
// 10..24 s for error toasts.
std::chrono::milliseconds readingTime(const QString& message, bool error);
// The line limit of a toast message.
int maxLinesFor(const QString& message, bool hasAction);
// A repeat within this span of the last identical message raises its badge.
constexpr std::chrono::seconds RepeatWindow{10};

} // namespace korvel::ToastRules
