#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace korvel {

// A stored failure text as the job list shows it: a translation key with
// its named arguments.
struct ConversionFailure {
    QString key;
    QList<std::pair<QString, QString>> args;

    static ConversionFailure classify(const std::optional<QString>& error);
    // The message with command lines and the paths of user files removed, so
    // that a folder named "killed" never reads as a killed process.
    static QString withoutPaths(const QString& message);
    // The tool failed to start at all.
    static bool isEngineStartFailure(const QString& message);

    bool operator==(const ConversionFailure&) const = default;
};

} // namespace korvel
