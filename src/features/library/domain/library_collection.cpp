/*
 * Makes collection ids from randomness alone, without checking them against existing ones.
 */
#include "features/library/domain/library_collection.h"

#include <QUuid>

namespace korvel {

QString newLibraryCollectionId()
{
    return QStringLiteral("col_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace korvel
