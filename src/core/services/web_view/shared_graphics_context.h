#pragma once

namespace korvel {

// Qt WebEngine draws through a GL context shared with the application's, and
// a process that draws with Qt Quick's software scene graph made none at its
// start (none of its GL libraries load until then). Makes that context, once,
// before the engine loads; where one exists already it changes nothing.
// Answers whether a shared context is there.
bool provideSharedGraphicsContext();

} // namespace korvel
