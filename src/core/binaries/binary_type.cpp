/*
 * Keeps the fixed facts about each managed tool in one switch and answers the small lookup
 * functions from it. The reverse lookup from an identifier walks the same facts, so both
 * directions agree.
 */
#include "core/binaries/binary_type.h"

namespace korvel {

namespace {
struct ToolFacts {
    const char* display;
    const char* executable;
    const char* id;
    qint64 minimum;
};

// Linux builds of the tools are often small launchers (the packaged yt-dlp is a
// Python entry script), so the truncation floors are lower than a frozen build's.
ToolFacts facts(BinaryType type)
{
    switch (type) {
    case BinaryType::ytDlp:
        return {"yt-dlp", "yt-dlp", "yt-dlp", 128};
    case BinaryType::ffmpeg:
        return {"FFmpeg", "ffmpeg", "ffmpeg", 100'000};
    case BinaryType::galleryDl:
        return {"gallery-dl", "gallery-dl", "gallery-dl", 128};
    case BinaryType::deno:
        return {"Deno", "deno", "deno", 10'000'000};
    }
    // Reached only by a value outside the enum; the names are then empty and the size floor is 0.
    return {"", "", "", 0};
}
} // namespace

const QList<BinaryType>& allBinaryTypes()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<BinaryType> all{BinaryType::ytDlp, BinaryType::ffmpeg, BinaryType::galleryDl, BinaryType::deno};
    return all;
}

QString displayName(BinaryType type) { return QString::fromLatin1(facts(type).display); }
QString executableName(BinaryType type) { return QString::fromLatin1(facts(type).executable); }
QString binaryId(BinaryType type) { return QString::fromLatin1(facts(type).id); }
qint64 minimumBytes(BinaryType type) { return facts(type).minimum; }
bool isRequired(BinaryType type) { return type == BinaryType::ytDlp || type == BinaryType::ffmpeg; }

std::optional<BinaryType> binaryTypeFromId(const QString& id)
{
    // The match is exact and case-sensitive: "ffmpeg" is found, while the display name "FFmpeg"
    // gives no type.
    for (BinaryType type : allBinaryTypes()) {
        if (binaryId(type) == id)
            return type;
    }
    return std::nullopt;
}

QVariantMap binaryProperties(BinaryType type)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("binary"), binaryId(type));
    return properties;
}

QString versionArgument(BinaryType type)
{
    // ffmpeg takes its long options with a single dash, unlike the other three tools.
    return type == BinaryType::ffmpeg ? QStringLiteral("-version") : QStringLiteral("--version");
}

QString ffprobeExecutableName() { return QStringLiteral("ffprobe"); }
qint64 ffprobeMinimumBytes() { return 100'000; }

} // namespace korvel
