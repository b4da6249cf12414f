// The shader errors of a run, by file and line. The driver's messages count lines within the
// vertex or fragment part that the mod cut out of a file, and the mod's log shows them after every
// file's "Compiling" line; so after a run whose log reports a failed compile, each file is
// compiled once more, here, part by part, and the lines are counted from the file's start.
#pragma once

#include <string>
#include <vector>

// One line per error: "<shown>/<file>, line <n>: <the driver's text>" (a failed link names no
// line), or what is wrong with the file's tags or with reading it; `shown` is the folder as the
// user knows it, `folder` where the files are read. `files` as the log names them. False with the
// reason in `error` when no GL context can be made.
bool FindShaderErrors(const std::string& folder, const std::string& shown,
    const std::vector<std::string>& files, std::vector<std::string>& errors, std::string& error);

// The files the log says the mod could not use: those it could not open or whose tags it did not
// find, and when it reports a failed compile, every file it compiled; else none.
std::vector<std::string> FilesOfFailedShaders(const std::string& log);
