#pragma once

namespace korvel {

// Under AddressSanitizer, every library loaded now stays mapped to the end of
// the process: the leak check runs after the graphics driver was unloaded
// with the display, and a block the driver lost would carry no library name
// that a suppression could match. Without the sanitizer it does nothing.
void keepLibrariesForLeakCheck();

} // namespace korvel
