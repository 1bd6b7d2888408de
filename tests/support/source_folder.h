#pragma once

#include <QString>

namespace korvel::test {

// The checkout a test reads its assets from: KORVEL_SOURCE_DIR, as CTest
// sets it, else the folder this build was configured from (a program or a
// benchmark started by hand).
QString sourceFolder();

} // namespace korvel::test
