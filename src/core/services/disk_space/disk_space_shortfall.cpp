/*
 * Turns a lack of disk space into an exception whose text can be read back later. The constructor
 * writes the figures into the message, and parse() picks them out of a stored text with a pattern
 * of the same shape. The two are tied together by wording alone, so a change to the message needs
 * the same change in the pattern, and texts already stored must still match.
 */
#include "core/services/disk_space/disk_space_shortfall.h"

#include <QRegularExpression>

namespace korvel {

namespace {

QString shortfallMessage(qint64 required, qint64 available, bool temporary, std::optional<qint64> otherVolumeFree)
{
    QString message = QStringLiteral("Not enough disk space for media processing (required=%1, available=%2, scope=%3")
                          .arg(required)
                          .arg(available)
                          .arg(temporary ? QStringLiteral("temporary") : QStringLiteral("download"));
    // This part is optional in the pattern too, so texts with and without it can be read.
    if (otherVolumeFree)
        message += QStringLiteral(", save_volume_free=%1").arg(*otherVolumeFree);
    return message + QLatin1Char(')');
}

} // namespace

// The system error is filled in by hand, as no failed system call lies behind it. The other
// volume's figure goes into the text only and has no accessor.
DiskSpaceShortfall::DiskSpaceShortfall(qint64 requiredBytes, qint64 availableBytes, bool temporary, QString path,
                                       std::optional<qint64> otherVolumeFreeBytes)
    : FileSystemException(shortfallMessage(requiredBytes, availableBytes, temporary, otherVolumeFreeBytes),
                          std::move(path), OsError{QStringLiteral("No space left on device"), kErrorDiskFull})
    , m_requiredBytes(requiredBytes)
    , m_availableBytes(availableBytes)
    , m_temporary(temporary)
{
}

std::optional<DiskSpaceShortfall::Record> DiskSpaceShortfall::parse(const std::optional<QString>& text)
{
    // The pattern is not anchored, so the message may stand inside a longer text. "required=1000,
    // available=999, scope=temporary" gives 1000, 999 and true.
    static const QRegularExpression pattern(
        QStringLiteral("Not enough disk space for media processing \\(required=(\\d+), available=(\\d+), "
                       "scope=(temporary|download)(?:, save_volume_free=\\d+)?\\), path = '([^']*)'"));
    if (!text)
        return std::nullopt;
    const auto match = pattern.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    bool requiredOk = false;
    bool availableOk = false;
    Record record;
    record.requiredBytes = match.captured(1).toLongLong(&requiredOk);
    record.availableBytes = match.captured(2).toLongLong(&availableOk);
    // The pattern accepts digits of any length, so a number too large for 64 bits is caught here
    // and gives none.
    if (!requiredOk || !availableOk)
        return std::nullopt;
    record.temporary = match.captured(3) == QStringLiteral("temporary");
    record.path = match.captured(4);
    return record;
}

} // namespace korvel
