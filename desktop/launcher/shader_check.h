// The shader errors of a run, by file and line. The driver's messages count lines within the
// vertex or fragment part that the mod cut out of a file, and the mod's log shows them after every
// file's "Compiling" line; so after a run whose log reports a failed compile, each file is
// compiled once more, here, part by part, and the lines are counted from the file's start.
#pragma once

#include <string>
#include <vector>

// One line per error: "<folder>/<file>, line <n>: <the driver's text>" (a failed link names no
// line). `files` as the log's "Compiling" lines name them. False with the reason in `error` when
// no GL context can be made.
bool FindShaderErrors(const std::string& folder, const std::vector<std::string>& files,
    std::vector<std::string>& errors, std::string& error);

// The files the log says were compiled, when it reports a failed compile; else none.
std::vector<std::string> FilesOfFailedCompile(const std::string& log);
