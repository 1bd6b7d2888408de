#pragma once

#include <QString>
#include <stdexcept>

namespace korvel::test {

// What building with a collaborator left out says; empty when it built anyway.
template <class Build> QString missingPortMessage(Build build) {
    try {
        build();
    } catch (const std::invalid_argument& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Whether the message names `port` as the one that is required.
inline bool namesMissingPort(const QString& message, const QString& port) {
    return message.endsWith(QStringLiteral("the ") + port + QStringLiteral(" is required"));
}

} // namespace korvel::test
