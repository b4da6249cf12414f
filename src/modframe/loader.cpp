#include <dlfcn.h>

#include "modframe/aml.h"

void* GetLoaderInterface(const char* interfaceName)
{
    // glibc rejects a mode of 0; RTLD_NOLOAD with RTLD_NOW yields the loader that is already in
    // the process on both glibc and bionic, and never loads a second copy.
    void* loader = dlopen("libAML.so", RTLD_NOW | RTLD_NOLOAD);
    if (loader == nullptr) return nullptr;
    auto getInterface = reinterpret_cast<GetInterfaceFn>(dlsym(loader, "GetInterface"));
    dlclose(loader); // drops only the reference taken above
    if (getInterface == nullptr) return nullptr;
    return getInterface(interfaceName);
}
