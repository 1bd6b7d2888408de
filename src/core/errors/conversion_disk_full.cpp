/*
 * Decides whether tool output or a system error number reports a full disk, and holds the text
 * shown for it, which ConversionDiskFullError also returns from what().
 */
#include "core/errors/conversion_disk_full.h"

#include <QRegularExpression>
#include <cerrno>

namespace korvel {

bool ConversionDiskFull::matches(const QString& text) {
    // Removes leading bracketed tags and one error class name, since the diagnostic must start the
    // line.
    static const QRegularExpression prefix(
        QStringLiteral(R"(^(?:\[[^\]]*\]\s*)*(?:(?:FileSystemException|OSError|IOError)\s*:\s*)?)"),
        QRegularExpression::CaseInsensitiveOption);
    // "Error writing trailer: No space left on device" matches; a file name such as "disk
    // full.mp4" does not, because a dot must be followed by space or the end.
    static const QRegularExpression diagnostic(
        QStringLiteral(
            R"(^(?:(?:error\b[^:\r\n]*|[a-z _()]*?(?:failed|failure)|os error|av_interleaved_write_frame\(\)):\s*)?)"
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

bool ConversionDiskFull::matchesErrorCode(int code) { return code == ENOSPC || code == EDQUOT; }

QString ConversionDiskFull::message() {
    return QStringLiteral("Disk full. Free up space on the output or temporary drive, then Retry. "
                          "Conversion will restart from the original input.");
}

const char* ConversionDiskFullError::what() const noexcept {
    // Static, so the returned pointer stays valid after the call.
    static const std::string text = ConversionDiskFull::message().toStdString();
    return text.c_str();
}

} // namespace korvel
