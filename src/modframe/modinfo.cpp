// Identity record, exported globals and the library's static initialisation.
#include "modframe/modinfo.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "modframe/aml.h"

namespace {

void CopyField(char* field, size_t fieldSize, const char* text)
{
    // Bytes behind the copied terminator keep what they held.
    size_t i = 0;
    for (; i + 1 < fieldSize; ++i) {
        field[i] = text[i];
        if (text[i] == '\0') break;
    }
    field[fieldSize - 1] = '\0';
}

} // namespace

ModInfo::ModInfo(const char* id, const char* name, const char* version, const char* author)
{
    CopyField(idText, sizeof idText, id);
    CopyField(nameText, sizeof nameText, name);
    CopyField(versionText, sizeof versionText, version);
    CopyField(authorText, sizeof authorText, author);

    for (char& c : idText) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }

    uint16_t* v = versionParts;
    if (sscanf(versionText, "%hu.%hu.%hu.%hu", &v[0], &v[1], &v[2], &v[3]) == 4) return;
    if (sscanf(versionText, "%hu.%hu.%hu", &v[0], &v[1], &v[2]) == 3) {
        v[3] = 0;
        return;
    }
    if (sscanf(versionText, "%hu.%hu", &v[0], &v[1]) == 2) {
        v[2] = v[3] = 0;
        return;
    }
    v[0] = static_cast<uint16_t>(atoi(versionText));
    v[2] = v[3] = 0;
}

uint32_t timeGetTime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec) * 1000u + static_cast<uint32_t>(now.tv_nsec / 1000000);
}

// Static initialisation, in this order: the identity record, the loader interface; then the one
// config store of settings/, whose source the library links after this one.
namespace {
ModInfo modinfoRecord(kModId, "Lumenvista", LV_VERSION, "morvek");
} // namespace
AMLInterface* aml = static_cast<AMLInterface*>(GetLoaderInterface("AMLInterface"));

ModInfo* modinfo = &modinfoRecord;
AMLConfig* icfg = nullptr;
uintptr_t pGame = 0;
void* hGame = nullptr;

ModInfo* __GetModInfo() { return modinfo; }
