// A small mod for the loader stand-in's tests. Like the real mod it fetches the loader interface
// during static initialisation; its OnModLoad appends the mod's file name to "load_order.txt" in
// the log folder, so a test sees which mods ran and in which order. Built a second time without
// OnModLoad, as a library that the loader must skip.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "modframe/aml.h"
#include "standin_abi.h"

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

AMLInterface* FetchLoader()
{
    void* loader = dlopen("libAML.so", RTLD_NOW | RTLD_NOLOAD);
    if (loader == nullptr) return nullptr;
    auto getInterface = reinterpret_cast<GetInterfaceFn>(dlsym(loader, "GetInterface"));
    dlclose(loader);
    return getInterface != nullptr ? static_cast<AMLInterface*>(getInterface("AMLInterface")) : nullptr;
}

AMLInterface* loader = FetchLoader();
StandInModInfo info = {"test.mod", "Test Mod", "0.1", "tester", {0, 1, 0, 0}};

} // namespace

TEST_EXPORT const StandInModInfo* __GetModInfo() { return &info; }

#ifndef LV_TEST_MOD_WITHOUT_ON_MOD_LOAD
TEST_EXPORT void OnModLoad()
{
    if (loader == nullptr) return; // the test sees no line for this mod
    Dl_info self;
    if (dladdr(&info, &self) == 0) return;
    const char* slash = strrchr(self.dli_fname, '/');
    const std::string path = std::string(loader->GetLogFolder()) + "load_order.txt";
    if (FILE* file = fopen(path.c_str(), "a")) {
        fprintf(file, "%s\n", slash != nullptr ? slash + 1 : self.dli_fname);
        fclose(file);
    }
}
#endif
