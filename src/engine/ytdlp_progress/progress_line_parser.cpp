/*
 * Turns one line of yt-dlp output into a YtProgress, or nullopt when the line holds no usable
 * progress. parseProgressLine picks a reader by the tag the line starts with: tagged template
 * lines carry raw numbers, yt-dlp's own lines only a percentage and perhaps an ETA. The template
 * arguments and the readers must change together, since tags, separator and field order are agreed
 * between them. No state is kept from one line to the next.
 */
#include "engine/ytdlp_progress/progress_line_parser.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace korvel::engine {

namespace {
constexpr std::string_view kProgressTag = "[korvel-progress]";
constexpr std::string_view kPostprocessTag = "[korvel-postprocess]";

// Keeps empty parts, so "a||b" gives three and an empty text gives one; the field counts checked
// by the callers depend on this. The parts are views into the given text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<double> number(std::string_view text) {
    text = trim(text);
    if (text.empty() || text == "NA" || text == "None") {
        return std::nullopt;
    }
    // strtod needs a terminated string, which a view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The whole text has to be a number, so "12MiB" is refused, as are infinities, NaN and
    // negative values.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Reads through a double so that a fractional value still gives a count: "1234.6" becomes 1235.
std::optional<uint64_t> count(std::string_view text) {
    const auto value = number(text);
    return value ? std::optional<uint64_t>(static_cast<uint64_t>(std::llround(*value))) : std::nullopt;
}

std::optional<YtProgress> parseTemplateLine(std::string_view body) {
    const auto fields = split(body, '|');
    if (fields.size() != 6) {
        return std::nullopt;
    }
    YtProgress progress;
    progress.status = std::string(trim(fields[0]));
    progress.downloadedBytes = count(fields[1]);
    progress.totalBytes = count(fields[2]);
    // The estimate in the fourth field is used only when the exact total is absent.
    if (!progress.totalBytes) {
        progress.totalBytes = count(fields[3]);
    }
    progress.speed = number(fields[4]);
    progress.etaSeconds = count(fields[5]);
    // A finished step reads 100 even when no sizes came. Otherwise 50 of 200 bytes gives 25, and
    // the cap holds the result at 100 when more has arrived than an estimated total foretold.
    if (progress.status == "finished") {
        progress.percent = 100;
    } else if (progress.downloadedBytes && progress.totalBytes && *progress.totalBytes > 0) {
        progress.percent =
            std::min(100.0, 100.0 * double(*progress.downloadedBytes) / double(*progress.totalBytes));
    }
    return progress;
}

// "[download]  42.0% of ~  10.00MiB at  1.00MiB/s ETA 00:05"
std::optional<YtProgress> parseDefaultLine(std::string_view body) {
    body = trim(body);
    const auto pct = body.find('%');
    if (pct == std::string_view::npos) {
        return std::nullopt;
    }
    // Text before the first percent sign must be a bare number, which turns away other
    // "[download]" lines, such as one naming a file with a percent sign in it.
    const auto percent = number(body.substr(0, pct));
    if (!percent || *percent > 100) {
        return std::nullopt;
    }
    YtProgress progress;
    progress.percent = *percent;
    progress.status = *percent >= 100 ? "finished" : "downloading";
    const auto eta = body.find("ETA ");
    if (eta != std::string_view::npos) {
        uint64_t seconds = 0;
        bool ok = true;
        // Each part shifts the sum by a factor of 60, so "01:02:03" gives 1, 62, then 3723
        // seconds. A part that is not all digits, as in "Unknown", drops the ETA but keeps the
        // percentage.
        for (auto part : split(trim(body.substr(eta + 4)), ':')) {
            uint64_t v = 0;
            const auto r = std::from_chars(part.data(), part.data() + part.size(), v);
            ok = ok && r.ec == std::errc() && r.ptr == part.data() + part.size();
            seconds = seconds * 60 + v;
        }
        if (ok) {
            progress.etaSeconds = seconds;
        }
    }
    return progress;
}
} // namespace

const std::vector<std::string_view>& progressTemplateArguments() {
    static const std::vector<std::string_view> arguments{
        "--newline",
        "--progress-template",
        "download:[korvel-progress]%(progress.status)s|%(progress.downloaded_bytes)s|%(progress.total_bytes)"
        "s|"
        "%(progress.total_bytes_estimate)s|%(progress.speed)s|%(progress.eta)s",
        "--progress-template",
        "postprocess:[korvel-postprocess]%(progress.postprocessor)s|%(progress.status)s",
    };
    return arguments;
}

std::optional<YtProgress> parseProgressLine(std::string_view line) {
    line = trim(line);
    // substr shortens its count at the end of the line, so a line shorter than the tag compares
    // unequal and does not throw.
    if (line.substr(0, kProgressTag.size()) == kProgressTag) {
        return parseTemplateLine(line.substr(kProgressTag.size()));
    }
    if (line.substr(0, kPostprocessTag.size()) == kPostprocessTag) {
        const auto fields = split(line.substr(kPostprocessTag.size()), '|');
        if (fields.size() != 2) {
            return std::nullopt;
        }
        // Both fields are required but neither is copied: the download is over by now, so the
        // record has a fixed status and a full percentage.
        YtProgress progress;
        progress.percent = 100;
        progress.status = "postprocessing";
        return progress;
    }
    constexpr std::string_view kDownload = "[download]";
    if (line.substr(0, kDownload.size()) == kDownload) {
        return parseDefaultLine(line.substr(kDownload.size()));
    }
    return std::nullopt;
}

} // namespace korvel::engine
