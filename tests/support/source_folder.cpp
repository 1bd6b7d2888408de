#include "support/source_folder.h"

namespace korvel::test {

// The configured folder reaches only this unit (tests/support/CMakeLists.txt):
// a path compiled into every test unit would make each of them miss the
// compiler cache in a checkout at any other path.
QString sourceFolder()
{
    return qEnvironmentVariable("KORVEL_SOURCE_DIR", QStringLiteral(KORVEL_TEST_SOURCE_DIR));
}

} // namespace korvel::test
