#pragma once

// What a program showing the browser destination sets up before anything
// else: its QML modules, and the web engine before the application object.
// Include it in one source file of each such program.

#include "browser_screen_fixture.h"

#include <QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Korvel_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)

namespace korvel::test {
Q_CONSTRUCTOR_FUNCTION(prepareWebEngine)
} // namespace korvel::test
