// The one entry that the loader calls after loading: sets up every subsystem in a fixed order.
#include "modframe/aml.h"
#include "modframe/log.h"
#include "modframe/modinfo.h"
#include "settings/config.h"
#include "wiring/setup.h"

void OnModLoad()
{
    OpenLog(kLogFileName);
    Log("Lumenvista v1.2");
    Log("By morvek\n");
    if (aml == nullptr) return; // no loader: no host can be reached, and no log exists
    if (cfg->pInterface == nullptr)
        LogError("The loader offers no \"AMLConfig\" interface: settings cannot be read or saved");
    pGame = aml->FindLibraryBase(kHostLibrary);
    hGame = aml->OpenLibraryHandle(kHostLibrary);
    SetUpRenderChannel();
    SetUpRenderer();
    SetUpSpeedBlur();
    SetUpMenu();
}
