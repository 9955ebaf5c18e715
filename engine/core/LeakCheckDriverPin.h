#pragma once

namespace corvane {

// In a build with AddressSanitizer: keeps the GL driver's shared objects
// that are loaded now (the DRI driver, Gallium, LLVM, the GLX vendor
// library) loaded until the process ends. Without it, destroying the last
// context unloads the driver before the leak check at exit runs; what the
// driver still holds then shows as leaks from an "<unknown module>" that no
// suppression can name. Pinned, the driver's own data stays a root of the
// check and its allocations keep their library's name. Call it once a GL
// context is current; in other builds it does nothing.
void pinGraphicsDriverForLeakCheck();

} // namespace corvane
