#pragma once

#include <QString>
#include <stdexcept>

namespace korvel {

// A configuration or call that no ffmpeg run may be built from; raised
// before anything starts.
class ConversionArgumentError final : public std::invalid_argument {
public:
    ConversionArgumentError(const QString& name, const QString& message)
        : std::invalid_argument((name.isEmpty() ? QStringLiteral("Invalid argument(s): %2")
                                                : QStringLiteral("Invalid argument(s) (%1): %2"))
                                    .arg(name, message)
                                    .toStdString()) {}
};

} // namespace korvel
