// Checks of what a run of the desktop world reads, and the loader's data folder, for the preview
// tool and the play window.
#pragma once

#include <string>

#include "options.h"
#include "session_run.h"

// False with the reason in `error` when `folder` is not a folder; `role` names it ("mods folder").
bool CheckFolder(const std::string& folder, const char* role, std::string& error);
// Reads the screenshot and its depth image, if given, and settles the screen size: --size, else
// the screenshot's, else the default. False with the reason in `error`.
bool CheckImages(Options& options, std::string& error);
// The mod cuts no path: a shader or log path over its limit is a file it cannot open, and the run
// would go on without effects or log. False with the reason in `error` when the session's folders,
// with the longest file name in `shaders`, would make one; `out` is the output folder as given.
bool CheckModPaths(
    const std::string& out, const SessionSetup& session, const std::string& shaders, std::string& error);
// Makes `staging` + "data/" with shaders/ in it, a link to the shader folder in use; `data` is
// that folder, ending with '/'. False with the reason in `error`.
bool MakeDataFolder(
    const std::string& staging, const std::string& shaders, std::string& data, std::string& error);
