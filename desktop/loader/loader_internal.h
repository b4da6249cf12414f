// What the loader stand-in's own files share; nothing here is exported.
#pragma once

#include <string>

class AMLInterface;
class AMLConfig;

// Keeps the text as a diagnostic and writes it on stderr.
void ReportProblem(const std::string& text);
// Adds one entry to the event list (AmlStandInEvent); `name` may be null.
void RecordEvent(int kind, const char* name, const void* address, const void* replacement);

// libraries.cpp: the libraries loaded so far and the interface "AMLInterface" over them.
AMLInterface* LoaderInterface();
// Folders end with '/'.
void SetLoaderFolders(const std::string& dataFolder, const std::string& logFolder);
// False when the handle is already known: the library was loaded before.
bool AddLoadedLibrary(const std::string& path, void* handle);

// config_store.cpp: the interface "AMLConfig".
AMLConfig* ConfigInterface();
void SetConfigFolder(const std::string& folder);
