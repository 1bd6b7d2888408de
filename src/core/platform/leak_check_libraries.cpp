#include "core/platform/leak_check_libraries.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>
#endif

namespace korvel {

void keepLibrariesForLeakCheck()
{
#if defined(__SANITIZE_ADDRESS__)
    std::vector<std::string> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* names) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(names)->emplace_back(info->dlpi_name);
            return 0;
        },
        &loaded);
    // Opened again outside the loader's iteration lock; the handles stay open on purpose.
    for (const std::string& name : loaded)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

} // namespace korvel
