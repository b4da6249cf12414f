// The one entry that the loader calls after loading: sets up every subsystem in a fixed order.
#include "modframe/aml.h"
#include "modframe/log_texts.h"
#include "modframe/modinfo.h"
#include "settings/config.h"
#include "wiring/setup.h"

void OnModLoad()
{
    OpenLog(kLogFileName);
    logline::Title(modinfo->nameText, modinfo->versionText);
    logline::Author(modinfo->authorText);
    if (aml == nullptr) return; // no loader: no host can be reached, and no log exists
    if (cfg->pInterface == nullptr) logline::NoConfigInterface();
    pGame = aml->FindLibraryBase(kHostLibrary);
    hGame = aml->OpenLibraryHandle(kHostLibrary);
    const bool channelReady = SetUpRenderChannel();
    SetUpRenderer(channelReady);
    SetUpSpeedBlur();
    SetUpMenu();
}
