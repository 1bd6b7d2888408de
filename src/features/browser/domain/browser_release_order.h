#pragma once

#include <QString>
#include <optional>

namespace korvel::browser {

// A positive result when the candidate is newer: by sequence when the
// installed release has one, else by semantic version.
int compareReleases(const QString& candidateVersion, qint64 candidateSequence,
                    const QString& installedVersion, std::optional<qint64> installedSequence);

} // namespace korvel::browser
