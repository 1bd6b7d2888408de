/*
 * Decides whether an entry's digest text is usable as a pin, by pattern match alone.
 */
#include "core/binaries/binary_info.h"

#include <QRegularExpression>

namespace korvel {

bool BinaryInfo::isIntegrityPinned() const
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return pattern.match(sha256AfterSigning).hasMatch();
}

} // namespace korvel
