#pragma once

// In a build with AddressSanitizer, the leak check at exit passes over what
// the current thread allocates while a LeakCheckPause lives. It is for calls
// into system libraries that keep an allocation until the process ends where
// a suppression cannot name them: their code keeps no frame pointers, so the
// recorded stack of such an allocation ends in the library and never reaches
// a frame a suppression could match. In other builds it does nothing.
//
//   { corvane::LeakCheckPause pause; glGenerateMipmap(target); }

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_LEAK_CHECK 1
#endif
#endif

#ifdef CORVANE_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace corvane {

class LeakCheckPause {
public:
#ifdef CORVANE_LEAK_CHECK
    LeakCheckPause() { __lsan_disable(); }
    ~LeakCheckPause() { __lsan_enable(); }
#else
    LeakCheckPause() {}
#endif
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

} // namespace corvane
