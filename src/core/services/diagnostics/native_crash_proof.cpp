/*
 * Builds a uniform proof of a native crash from either of two texts: the file written by the
 * signal handler, or coredump entries of the system journal. Both parsers reduce their input to a
 * code, a time and frame lines in the backtrace style, then pass them to makeProof. That splits
 * each line into image and offset and derives the frames, the images and the summary. The
 * signature is computed on demand from the code and images.
 */
#include "core/services/diagnostics/native_crash_proof.h"

#include <QRegularExpression>
#include <algorithm>

namespace korvel {

namespace {

// Frames of the handler itself and of the kernel's signal trampoline come
// before the faulting frame.
constexpr int kHandlerFrames = 2;

// "/usr/lib/libfoo.so(func+0x12) [0x7f..]" or "./app(+0x1234) [0x55..]"
// gives ("libfoo.so", "0x12").
std::pair<QString, QString> frameParts(const QString& line)
{
    // The first group is the image path up to a bracket or blank, the second the text inside the
    // parentheses, if there are any.
    static const QRegularExpression frame(QStringLiteral(R"(^\s*([^(\[\s]+)(?:\(([^)]*)\))?)"));
    const auto match = frame.match(line);
    if (!match.hasMatch())
        return {};
    const QString inside = match.captured(2);
    const qsizetype plus = inside.lastIndexOf(QLatin1Char('+'));
    // Without a "+" or with an unreadable offset the second part is empty, which makeProof writes
    // as "0x0".
    return {imageBaseName(match.captured(1)), plus >= 0 ? normaliseHex(inside.mid(plus + 1)) : QString()};
}

} // namespace

// For example "0xb:libfoo.so/app". Offsets are left out, so crashes at different places in the
// same images share a signature.
QString NativeCrashProof::nativeSignature() const
{
    return (exceptionCode + QLatin1Char(':') + images.join(QLatin1Char('/'))).left(500);
}

QString NativeCrashProof::stackTrace() const
{
    return frames.isEmpty() ? QStringLiteral("No frames") : frames.join(QLatin1Char('\n'));
}

// Gives one spelling per number: "0x0012" and "12" both become "0x12", and "000" becomes "0x0".
// Text that is not hexadecimal gives an empty string.
QString normaliseHex(const QString& text)
{
    QString digits = text.trimmed().toLower();
    if (digits.startsWith(QStringLiteral("0x")))
        digits.remove(0, 2);
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]+$"));
    if (!hex.match(digits).hasMatch())
        return {};
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return QStringLiteral("0x") + digits;
}

QString imageBaseName(const QString& path)
{
    const QString trimmed = path.trimmed();
    // Without a separator both searches give -1, so the cut starts at 0 and the whole name is
    // kept.
    const qsizetype cut = std::max(trimmed.lastIndexOf(QLatin1Char('/')), trimmed.lastIndexOf(QLatin1Char('\\')));
    return trimmed.mid(cut + 1);
}

// Keeps the order of first appearance and stops at three: a, a, b, c, d gives a, b, c.
QStringList firstDistinctImages(const QStringList& names)
{
    QStringList taken;
    for (const QString& name : names) {
        if (name.isEmpty() || taken.contains(name))
            continue;
        taken << name;
        if (taken.size() == 3)
            break;
    }
    return taken;
}

NativeCrashProof makeProof(QString source, Instant at, QString code, const QStringList& frames)
{
    NativeCrashProof proof;
    proof.source = std::move(source);
    proof.at = at;
    proof.exceptionCode = code.isEmpty() ? QStringLiteral("UNKNOWN") : std::move(code);
    QStringList modules;
    for (const QString& line : frames) {
        const auto [module, offset] = frameParts(line);
        // Lines without a recognisable image are dropped here, so they reach neither the frames
        // nor the images.
        if (module.isEmpty())
            continue;
        modules << module;
        proof.frames << module + QLatin1Char('+') + (offset.isEmpty() ? QStringLiteral("0x0") : offset);
    }
    proof.images = firstDistinctImages(modules);
    // Reads the stored code, because the parameter may have been moved from above.
    proof.summary = QStringLiteral("Exception ") + proof.exceptionCode;
    if (!modules.isEmpty())
        proof.summary += QStringLiteral(" in ") + modules.first();
    return proof;
}

// Needs a valid signal and time; a file without a backtrace still gives a proof, with no frames.
std::optional<NativeCrashProof> parseCrashFile(const QString& text)
{
    std::optional<qint64> signal;
    std::optional<qint64> seconds;
    QStringList frames;
    bool inBacktrace = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Once the backtrace has begun, every line that is not blank is a frame, even one that
        // looks like a header.
        if (inBacktrace) {
            if (!line.trimmed().isEmpty())
                frames << line;
            continue;
        }
        bool ok = false;
        if (line.startsWith(QStringLiteral("signal: "))) {
            const qint64 value = line.mid(8).trimmed().toLongLong(&ok);
            // Accepts 1 to 64, the range of Linux signal numbers.
            if (ok && value > 0 && value < 65)
                signal = value;
        } else if (line.startsWith(QStringLiteral("time: "))) {
            const qint64 value = line.mid(6).trimmed().toLongLong(&ok);
            if (ok && value > 0)
                seconds = value;
        } else if (line == QStringLiteral("backtrace:")) {
            inBacktrace = true;
        }
    }
    if (!signal || !seconds)
        return std::nullopt;
    // Signal 11 becomes "0xb". Five recorded frames leave three, and a file with two or fewer
    // leaves none.
    NativeCrashProof proof = makeProof(QStringLiteral("signal_handler"), Instant(std::chrono::seconds(*seconds)),
                                       QStringLiteral("0x") + QString::number(*signal, 16),
                                       frames.mid(std::min<qsizetype>(kHandlerFrames, frames.size())));
    proof.extra["signal"] = *signal;
    return proof;
}

// Expects one JSON object per line and skips lines that are not. Among the entries for this
// process the latest wins; on equal times the earlier line stays.
std::optional<NativeCrashProof> parseCoredumpJournal(const QString& text, qint64 pid)
{
    std::optional<NativeCrashProof> newest;
    static const QRegularExpression stackFrame(QStringLiteral(R"(#\d+\s+0x[0-9a-fA-F]+\s+\S+\s+\((\S+)\s+\+\s+(0x[0-9a-fA-F]+)\))"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const Json entry = parseJsonLenient(line.toUtf8());
        if (!entry.is_object())
            continue;
        bool ok = false;
        const qint64 entryPid = jsonString(entry.value("COREDUMP_PID", Json())).toLongLong(&ok);
        if (!ok || entryPid != pid)
            continue;
        const qint64 signal = jsonString(entry.value("COREDUMP_SIGNAL", Json())).toLongLong(&ok);
        // An unreadable signal does not reject the entry: the empty code becomes "UNKNOWN" in
        // makeProof.
        const QString code = ok ? QStringLiteral("0x") + QString::number(signal, 16) : QString();
        QString micros = jsonString(entry.value("COREDUMP_TIMESTAMP", Json()));
        // The journal's own time of the entry stands in when the dump carries none. Both count
        // microseconds, unlike the seconds in the handler's file.
        if (micros.isEmpty())
            micros = jsonString(entry.value("__REALTIME_TIMESTAMP", Json()));
        const qint64 at = micros.toLongLong(&ok);
        if (!ok)
            continue;
        QStringList frames;
        auto matches = stackFrame.globalMatch(jsonString(entry.value("MESSAGE", Json())));
        while (matches.hasNext()) {
            const auto match = matches.next();
            // Rewritten into the form frameParts reads: "#1 0x7f12 run (libfoo.so + 0x12)" becomes
            // "libfoo.so(+0x12)".
            frames << match.captured(1) + QStringLiteral("(+") + match.captured(2) + QLatin1Char(')');
        }
        // With no stack in the message the executable alone serves as a frame, so the proof still
        // names an image, with offset "0x0".
        if (frames.isEmpty()) {
            const QString exe = jsonString(entry.value("COREDUMP_EXE", Json()));
            if (!exe.isEmpty())
                frames << exe;
        }
        NativeCrashProof proof = makeProof(QStringLiteral("coredump"), Instant(Microseconds(at)), code, frames);
        if (!newest || proof.at > newest->at)
            newest = std::move(proof);
    }
    return newest;
}

} // namespace korvel
