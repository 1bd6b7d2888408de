#pragma once

#include <QString>

namespace korvel::test {

// Where view tests save what they draw, for a look by eye: beside the
// build's binaries, created on first use.
QString screenshotFolder();

} // namespace korvel::test
