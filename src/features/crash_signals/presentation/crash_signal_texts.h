#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"

#include <QMap>
#include <QString>
#include <optional>

namespace korvel {

// The local date ("Dec 17, 2026") and time of day of an instant, each
// isolated so it reads right inside right-to-left sentences.
QString signalDate(Instant instant);
QString signalTime(Instant instant);

// "<app> closed unexpectedly on <date> at <time>.", or the "again" wording.
QString crashQuitSentence(Instant instant, bool again = false);

// A crash payload as the user previews it: one "key: value" line per entry;
// a value with line breaks follows its key on indented lines.
QString crashPreviewText(const Json& payload);

// A crash line of the messages timeline; none for a line of another kind.
// `at` is the line's own time, used when its "at" argument is unreadable.
std::optional<QString> crashSignalLineText(const QString& kind, Instant at, const QMap<QString, QString>& args);

} // namespace korvel
