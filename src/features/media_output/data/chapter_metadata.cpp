/*
 * Writes chapters as ffmpeg metadata text, one section per chapter, and stops with an error at the
 * first chapter whose times make no sense.
 */
#include "features/media_output/data/chapter_metadata.h"

#include "features/download_model/domain/entities/domain_errors.h"

#include <cmath>

namespace korvel {
namespace {

QString escapeTitle(QString title) {
    title.remove(QChar(u'\0'));
    // The backslash goes first because the later steps add backslashes of their own: a=b becomes
    // a\=b, and escaping backslashes after that would spoil it.
    title.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    title.replace(QStringLiteral("="), QStringLiteral("\\="));
    title.replace(QStringLiteral(";"), QStringLiteral("\\;"));
    title.replace(QStringLiteral("#"), QStringLiteral("\\#"));
    title.remove(QChar(u'\r'));
    title.replace(QStringLiteral("\n"), QStringLiteral("\\\n"));
    return title;
}

// Rounds to the nearest whole microsecond, so 1.5 seconds gives 1500000.
QString microseconds(double seconds) {
    return QString::number(std::llround(seconds * 1'000'000.0));
}

} // namespace

QByteArray chapterMetadata(const QList<MediaOutputChapter>& chapters) {
    QString text = QStringLiteral(";FFMETADATA1\n");
    for (const MediaOutputChapter& chapter : chapters) {
        // NaN compares false with everything, so the range tests alone would let it through. A
        // chapter of zero length is accepted.
        if (!std::isfinite(chapter.start) || !std::isfinite(chapter.end) || chapter.start < 0 ||
            chapter.end < chapter.start)
            throw ArgumentError(QStringLiteral("Invalid chapter"));
        text += QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000000\nSTART=") + microseconds(chapter.start) +
                QStringLiteral("\nEND=") + microseconds(chapter.end) + QLatin1Char('\n');
        if (chapter.title)
            text += QStringLiteral("title=") + escapeTitle(*chapter.title) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

} // namespace korvel
