#include "core/LeakCheckDriverPin.h"

#include "core/LeakCheckPause.h"

#ifdef CORVANE_LEAK_CHECK
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace corvane {

#ifdef CORVANE_LEAK_CHECK
namespace {

bool isDriverObject(const char* path)
{
    static const char* const kParts[] = {"_dri.so", "libgallium", "libLLVM", "libGLX_mesa.so", "libglapi.so"};
    for (const char* part : kParts)
        if (std::strstr(path, part))
            return true;
    return false;
}

int pinObject(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && info->dlpi_name[0] && isDriverObject(info->dlpi_name)) {
        // RTLD_NOLOAD only finds the loaded object; RTLD_NODELETE marks it
        // as never to be unloaded. The handle itself is left open.
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

} // namespace
#endif

void pinGraphicsDriverForLeakCheck()
{
#ifdef CORVANE_LEAK_CHECK
    dl_iterate_phdr(pinObject, nullptr);
#endif
}

} // namespace corvane
