/*
 * Runs yt-dlp as a child process and turns the JSON it prints into a YtDlpVideoInfo.
 * directExtractionReason reads the engine's error text and tells whether this second way applies.
 * extractInfoDirectly then builds the arguments and the environment, awaits the process, and
 * either throws a classified error or hands the output to the info JSON parser. No state is kept
 * between calls.
 */
#include "features/ytdlp/data/ytdlp/ytdlp_direct_extraction.h"

#include "bridge/engine_lib_api.h"
#include "core/errors/app_exception.h"
#include "core/utils/json.h"
#include "core/utils/process/process_helper.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "features/ytdlp/data/ytdlp/ytdlp_info_json.h"
#include "features/ytdlp/data/ytdlp/ytdlp_output_lines.h"
#include "features/download_model/domain/entities/domain_errors.h"

#include <chrono>

namespace korvel {

namespace {
constexpr std::chrono::seconds kDefaultTimeLimit{120};

bool hasText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

ProcessEnvironment utf8Environment() {
    return {{QStringLiteral("PYTHONUTF8"), QStringLiteral("1")},
            {QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8")}};
}

// The last "ERROR:" line, else the first line yt-dlp wrote, else its exit code.
QString failureLine(const ProcessResult& result) {
    // Searched from the end, so a later error wins over earlier ones and over warnings. With exit
    // code 0 and both outputs empty, the text is "yt-dlp exited with code 0".
    const QStringList lines = result.stderrText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (isErrorLine(*it)) {
            return it->trimmed();
        }
    }
    if (!lines.isEmpty()) {
        return lines.first().trimmed().left(500);
    }
    return QStringLiteral("yt-dlp exited with code %1").arg(result.exitCode);
}
} // namespace

// The prefixes are compared case-sensitively with the engine's wording, so a reworded engine
// message gives no reason here.
std::optional<QString> directExtractionReason(const QString& engineMessage) {
    if (engineMessage.startsWith(QLatin1String("Failed to execute yt-dlp"))) {
        return QStringLiteral("spawn_failed");
    }
    if (engineMessage.startsWith(QLatin1String("yt-dlp timeout while extracting info"))) {
        return QStringLiteral("timeout");
    }
    return std::nullopt;
}

QStringList ytdlpExtractArguments(const bridge::YtdlpExtractArgs& args) {
    QStringList arguments{QStringLiteral("--ignore-config"), QStringLiteral("--no-color"),
                          QStringLiteral("--no-progress"), QStringLiteral("-J")};
    // Adds the option and its value together or not at all: an option left without its value would
    // take the next argument as one.
    const auto add = [&arguments](const char* option, const std::optional<QString>& value) {
        if (hasText(value)) {
            arguments << QString::fromLatin1(option) << *value;
        }
    };
    // --ignore-config shuts out the user's own configuration files, but yt-dlp still loads one
    // named here.
    add("--config-locations", args.tool.configFile);
    add("--cookies", args.tool.cookiesFile);
    add("--cookies-from-browser", args.tool.cookiesFromBrowser);
    add("--proxy", args.tool.proxyUrl);
    if (hasText(args.tool.jsRuntimePath)) {
        arguments << QStringLiteral("--js-runtimes") << QStringLiteral("deno:") + *args.tool.jsRuntimePath;
    }
    arguments << QStringLiteral("--no-playlist");
    if (hasText(args.extractorClient)) {
        arguments << QStringLiteral("--extractor-args")
                  << QStringLiteral("youtube:player_client=") + *args.extractorClient;
    }
    if (args.forceIpv4) {
        arguments << QStringLiteral("--force-ipv4");
    }
    // "--" ends the options, so a URL that begins with a dash is not read as one.
    arguments << QStringLiteral("--") << args.url;
    return arguments;
}

QCoro::Task<YtDlpVideoInfo> extractInfoDirectly(bridge::YtdlpExtractArgs args,
                                                std::shared_ptr<ProcessCancellation> cancellation) {
    // An unset or zero timeout both give 120 s; a value of 30 gives 30 s.
    const auto limit = args.timeoutSecs && *args.timeoutSecs > 0
                           ? std::chrono::seconds(static_cast<qint64>(*args.timeoutSecs))
                           : kDefaultTimeLimit;
    ProcessTimeoutRunOptions options;
    options.cancellation = std::move(cancellation);
    options.environment = utf8Environment();
    for (const bridge::ContainedProcessEnvironmentDto& variable : args.environment) {
        options.environment->insert(variable.name, variable.value);
    }
    std::optional<QString> startFailure;
    ProcessResult result;
    try {
        auto running = ProcessHelper::runDirectWithTimeout(args.tool.binaryPath, ytdlpExtractArguments(args),
                                                           limit, std::move(options));
        result = co_await std::move(running);
    } catch (const ProcessStartException& error) {
        startFailure = error.message();
    }
    if (startFailure) {
        throw YtDlpException(YtDlpErrorType::binaryUnavailable,
                             QStringLiteral("yt-dlp could not be started: ") + *startFailure);
    }
    // Exit code 0 alone is not success: without any output there is nothing to parse, so that run
    // fails too.
    if (result.exitCode != 0 || result.stdoutText.trimmed().isEmpty()) {
        // The line is classified with its prefix, but the message loses it: "ERROR: [x] 1: Private
        // video" becomes loginRequired with the message "[x] 1: Private video".
        const QString line = failureLine(result);
        QString message = line;
        if (message.startsWith(QLatin1String("ERROR:"))) {
            message = message.mid(6).trimmed();
        }
        throw YtDlpException(classifyYtDlpFailure(line), message);
    }
    // A parse failure comes back as a discarded value, not as an exception, so it must be tested
    // before the value is read.
    const Json parsed = parseJsonLenient(result.stdoutText.toUtf8(), kToolOutputJsonLimits);
    if (parsed.is_discarded()) {
        throw FormatError(QStringLiteral("Failed to parse video info"));
    }
    co_return parseYtDlpInfoJson(parsed);
}

} // namespace korvel
