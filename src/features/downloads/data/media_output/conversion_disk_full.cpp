/*
 * Decides line by line whether a text reports a full disk: leading tags and exception names are
 * stripped, then the rest must begin with a known diagnostic. One matching line is enough.
 */
#include "features/downloads/data/media_output/conversion_disk_full.h"

#include <QRegularExpression>

namespace korvel {

bool ConversionDiskFull::matches(const QString& text)
{
    static const QRegularExpression prefix(
        QStringLiteral(R"(^(?:\[[^\]]*\]\s*)*(?:(?:FileSystemException|OSError|IOError)\s*:\s*)?)"),
        QRegularExpression::CaseInsensitiveOption);
    // The phrase must start the line or follow an error label, and must end at punctuation or the
    // line's end. "Error writing trailer: No space left on device" matches; a file name such as
    // "disk full.mp4" does not.
    static const QRegularExpression diagnostic(
        QStringLiteral(R"(^(?:(?:error\b[^:\r\n]*|[a-z _()]*?(?:failed|failure)|os error|av_interleaved_write_frame\(\)):\s*)?)"
                       R"((?:enospc|no space left(?: on device)?|(?:the )?disk(?: is)? full|(?:there is )?not enough space on the disk|(?:the )?drive ran out of space))"
                       R"((?=$|[:,;]|\.(?:\s|$)))"),
        QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        QString line = raw.trimmed();
        line.remove(prefix);
        if (diagnostic.match(line.trimmed()).hasMatch())
            return true;
    }
    return false;
}

} // namespace korvel
