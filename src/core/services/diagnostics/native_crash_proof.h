#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// Evidence that an earlier run of the application crashed.
struct NativeCrashProof {
    // "signal_handler" (our own crash file) or "coredump" (the system journal).
    QString source;
    Instant at;
    // "0x" and lower-case hexadecimal without leading zeros (the signal
    // number on Linux), or "UNKNOWN".
    QString exceptionCode;
    // "Exception <code>", then " in <module>" when the module is known.
    QString summary;
    // At most three distinct faulting image names.
    QStringList images;
    QStringList frames;
    // Further facts for the report's metadata.
    Json extra = Json::object();

    // The code, ":" and the images joined with "/", at most 500 characters.
    QString nativeSignature() const;
    // The frames, one per line, or "No frames".
    QString stackTrace() const;
};

// "0x" and the digits without leading zeros, or the empty text for anything
// that is not hexadecimal.
QString normaliseHex(const QString& text);
// The part after the last slash or backslash, trimmed.
QString imageBaseName(const QString& path);
// The first three distinct non-empty names.
QStringList firstDistinctImages(const QStringList& names);

// A proof from a frame list and a code; the module is the first frame's.
NativeCrashProof makeProof(QString source, Instant at, QString code, const QStringList& frames);

// The crash file our signal handler writes: "signal", "time" and the
// backtrace lines as backtrace_symbols writes them. None for anything else.
std::optional<NativeCrashProof> parseCrashFile(const QString& text);

// The newest systemd-coredump journal entry of the given process, from the
// JSON lines journalctl prints. None when there is no such entry.
std::optional<NativeCrashProof> parseCoredumpJournal(const QString& text, qint64 pid);

} // namespace korvel
