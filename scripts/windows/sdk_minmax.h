// Forced into every file by scripts/check-windows. The Windows SDK's windows.h defines `min` and
// `max` as macros unless NOMINMAX is set, which breaks std::min, std::max and
// numeric_limits<T>::max() with MSVC. mingw-w64 leaves them out in C++, and its libstdc++ sets
// NOMINMAX and drops the macros when its configuration header is first read. So: note whether
// the build set NOMINMAX, read that header, then define the macros up front, and a build
// without NOMINMAX fails here as it would with MSVC.
#ifndef NOMINMAX
#define LUMORA_SDK_MIN_MAX
#endif
#include <bits/c++config.h>
#ifdef LUMORA_SDK_MIN_MAX
#define max(a, b) (((a) > (b)) ? (a) : (b))
#define min(a, b) (((a) < (b)) ? (a) : (b))
#endif
