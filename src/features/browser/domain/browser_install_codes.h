#pragma once

#include <QString>
#include <QStringList>

namespace korvel::browser {

// The codes an install state can carry, in matching order: each comes before
// any shorter code it contains, so a failure naming the longer one keeps it.
const QStringList& browserInstallCodes();

// The first code of the list that the failure's text holds, else
// "browser_install_failed".
QString browserInstallErrorCode(const QString& failureText);

} // namespace korvel::browser
