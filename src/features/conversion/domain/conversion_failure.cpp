/*
 * Turns raw failure text into a translation key plus arguments. classify works through an ordered
 * series of tests: empty text, a text that is already a key, a full disk, an interruption, a size
 * comparison, a list of phrases and last an exit code. Phrases are matched on a lowercased copy
 * from which withoutPaths has cut commands and paths, while the sizes shown to the user are
 * captured from the unreduced text. isEngineStartFailure relies on the same reduction.
 */
#include "features/conversion/domain/conversion_failure.h"

#include "core/errors/conversion_disk_full.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace korvel {

namespace {

// A text equal to one of these passes through classify unchanged, so an error that is already a
// key keeps its meaning. A key left out of this list would go on to the phrase matching below
// instead.
constexpr std::array<const char*, 25> kKnownKeys{
    "converter.errors.diskFull",          "converter.errors.inputMissing",
    "converter.errors.batchInputMissing", "converter.errors.videoRequired",
    "converter.errors.outputUnavailable", "converter.errors.damaged",
    "converter.errors.codecUnavailable",  "converter.errors.outputExists",
    "converter.errors.outOfMemory",       "converter.errors.engineMissing",
    "converter.errors.engineMissingMac",  "converter.errors.aiEngineMissing",
    "converter.errors.denoiseFailed",     "converter.errors.subtitleUnreadable",
    "converter.errors.noSubtitles",       "converter.errors.interrupted",
    "converter.errors.interruptedKept",   "converter.errors.notSmaller",
    "converter.errors.statusNotSaved",    "converter.errors.noOutput",
    "converter.errors.needTwoFiles",      "converter.errors.timedOut",
    "converter.errors.unknown",           "converter.errors.unknownWithCode",
    "conversionStatus.cancelled"};

// Holds when the text contains any of `anyOf`, or every one of `allOf`.
struct ContainsRule {
    std::initializer_list<const char*> anyOf;
    const char* key;
    std::initializer_list<const char*> allOf = {};

    bool holdsFor(const QString& text) const {
        const auto contains = [&text](const char* part) { return text.contains(QLatin1String(part)); };
        // std::all_of is true for an empty range, so without the size test a rule that gives no
        // allOf would hold for every text.
        return std::any_of(anyOf.begin(), anyOf.end(), contains) ||
               (allOf.size() > 0 && std::all_of(allOf.begin(), allOf.end(), contains));
    }
};

ConversionFailure keyOnly(const char* key) {
    return {QString::fromLatin1(key), {}};
}

} // namespace

QString ConversionFailure::withoutPaths(const QString& message) {
    // The dot matches line breaks too, so everything from "Command:" to the end of the message
    // goes, however many lines it spans.
    static const QRegularExpression command(QStringLiteral("\\s*Command:.*"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // The lookahead only checks for " (OS Error" or a line end and leaves it in place, so the
    // system's own error wording can still be matched.
    static const QRegularExpression pathClause(QStringLiteral(", path = '.*?'(?= \\(OS Error|$)"),
                                               QRegularExpression::MultilineOption);
    static const QRegularExpression quotedPath(QStringLiteral("\\b(?:from|to) '.*?':"));
    QString text = message;
    text.remove(command);
    text.remove(pathClause);
    text.remove(quotedPath);
    return text;
}

bool ConversionFailure::isEngineStartFailure(const QString& message) {
    return withoutPaths(message).toLower().contains(QStringLiteral("processexception"));
}

ConversionFailure ConversionFailure::classify(const std::optional<QString>& error) {
    const QString text = error.value_or(QString()).trimmed();
    if (text.isEmpty())
        return keyOnly("converter.errors.unknown");
    for (const char* key : kKnownKeys) {
        if (text == QLatin1String(key))
            return {text, {}};
    }
    const QString reduced = withoutPaths(text).toLower();
    if (text == ConversionDiskFull::message() || ConversionDiskFull::matches(text))
        return keyOnly("converter.errors.diskFull");
    if (text.startsWith(QStringLiteral("Interrupted —"))) {
        return keyOnly(reduced.contains(QStringLiteral("output was kept"))
                           ? "converter.errors.interruptedKept"
                           : "converter.errors.interrupted");
    }
    if (reduced.contains(QStringLiteral("already smaller than compressing"))) {
        // Matched against text, not reduced, so the units keep their case: "result was 12 MB
        // against 10 MB, so" gives output "12 MB" and input "10 MB". If the sizes cannot be read,
        // control goes on to the rules below.
        static const QRegularExpression sizes(QStringLiteral("result was (.+?) against (.+?), so"));
        if (const QRegularExpressionMatch m = sizes.match(text); m.hasMatch())
            return {QStringLiteral("converter.errors.notSmaller"),
                    {{QStringLiteral("output"), m.captured(1)}, {QStringLiteral("input"), m.captured(2)}}};
    }
    // The first rule that holds wins, so the order matters. "media analysis timed out" has to meet
    // the damaged rule before the plain "timed out" one, and "processexception" stands before "no
    // such file" so that a tool that did not start is not reported as a missing input.
    static const ContainsRule kRules[] = {
        {{"status could not be saved"}, "converter.errors.statusNotSaved"},
        {{"ai engine is not installed"}, "converter.errors.aiEngineMissing"},
        {{"neither denoising engine", "ai denoise"}, "converter.errors.denoiseFailed"},
        {{"ffmpeg binary not found", "processexception"}, "converter.errors.engineMissing"},
        {{"no subtitles found"}, "converter.errors.noSubtitles"},
        {{"subtitle file", "subtitle mux"}, "converter.errors.subtitleUnreadable"},
        {{"permission denied", "operation not permitted", "access is denied",
          "could not prepare split output folder"},
         "converter.errors.outputUnavailable"},
        {{"no such file", "input file not found", "cannot find the file"}, "converter.errors.inputMissing"},
        {{"need at least 2 files"}, "converter.errors.needTwoFiles"},
        {{"out of memory", "cannot allocate", "too much memory", "broken pipe", "killed"},
         "converter.errors.outOfMemory"},
        {{"codec not found", "codec not available"},
         "converter.errors.codecUnavailable",
         {"encoder", "not found"}},
        {{"already exists"}, "converter.errors.outputExists"},
        {{"not a valid media file", "output file is empty", "output file was not created",
          "no output segments"},
         "converter.errors.noOutput"},
        {{"invalid data", "invalid argument", "damaged or unsupported", "failed to probe",
          "ffprobe returned empty", "could not read the audio track", "media analysis timed out"},
         "converter.errors.damaged"},
        {{"timed out"}, "converter.errors.timedOut"},
    };
    for (const ContainsRule& rule : kRules) {
        if (rule.holdsFor(reduced))
            return keyOnly(rule.key);
    }
    // The whole text has to be this word; a longer message that merely mentions it goes on to the
    // code search.
    if (reduced == QStringLiteral("cancelled"))
        return keyOnly("conversionStatus.cancelled");
    // "exited with code -22" gives the argument "-22", and "exit code 1" matches from "code" on
    // and gives "1".
    static const QRegularExpression code(QStringLiteral("(?:code|exit)\\s+(-?\\d+)"));
    if (const QRegularExpressionMatch m = code.match(reduced); m.hasMatch())
        return {QStringLiteral("converter.errors.unknownWithCode"),
                {{QStringLiteral("code"), m.captured(1)}}};
    return keyOnly("converter.errors.unknown");
}

} // namespace korvel
