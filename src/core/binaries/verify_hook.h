#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcorotask.h>

namespace korvel {

// Accepts a file about to be installed (none) or refuses it (the reason).
using VerifyHook = std::function<QCoro::Task<std::optional<QString>>(QString path)>;

} // namespace korvel
