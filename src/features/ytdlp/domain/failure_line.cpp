#include "features/ytdlp/domain/classifier_rules.h"
#include "features/ytdlp/domain/download_error_classifier.h"

#include <QStringList>

namespace korvel {

namespace {

const QLatin1String kErrorPrefix("ERROR:");

QString withoutPathsAndUrls(const classifier::Rules& r, QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(r.quotedPath, QStringLiteral("''"));
    text.replace(r.url, QStringLiteral("<url>"));
    return text;
}

struct FailureLine {
    qsizetype index;
    QString text;
};

} // namespace

QString DownloadErrorClassifier::failureLineOf(const QString& output)
{
    const auto& r = classifier::Rules::get();
    QStringList lines = output.split(QLatin1Char('\n'));
    for (auto& line : lines)
        line = line.trimmed();

    std::vector<FailureLine> failures;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(kErrorPrefix))
            continue;
        QString text = lines[i];
        if (text.mid(kErrorPrefix.size()).trimmed().isEmpty()) {
            // yt-dlp sometimes prints the reason on the line after a bare "ERROR:".
            for (qsizetype j = i + 1; j < lines.size(); ++j) {
                if (lines[j].isEmpty())
                    continue;
                if (!lines[j].startsWith(kErrorPrefix))
                    text = QStringLiteral("ERROR: ") + lines[j];
                break;
            }
        }
        failures.push_back({i, text});
    }
    if (failures.empty())
        return withoutPathsAndUrls(r, output);

    const FailureLine& last = failures.back();
    const QString lastLower = last.text.toLower();
    QStringList parts;
    if (failures.size() >= 2
        && (lastLower.contains(QLatin1String("unable to continue"))
            || lastLower.contains(QLatin1String("ffmpeg exited with code"))))
        parts << failures[failures.size() - 2].text;
    parts << last.text;

    if (last.text.contains(QLatin1String("ffmpeg exited with code"))) {
        QStringList context;
        for (qsizetype i = last.index - 1; i >= 0 && context.size() < 3; --i) {
            const QString& line = lines[i];
            if (line.isEmpty() || line.startsWith(kErrorPrefix) || r.ffmpegProgressLine.match(line).hasMatch())
                continue;
            context.prepend(line);
        }
        parts = context + parts;
    }
    return withoutPathsAndUrls(r, parts.join(QLatin1Char('\n')));
}

} // namespace korvel
