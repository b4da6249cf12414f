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

// A shader file's vertex and fragment parts as the mod cuts them out, each with the file's line it
// starts on.
struct ShaderParts {
    std::string text[2]; // vertex, fragment
    int firstLine[2] = {1, 1};
};
// False, with what is missing in `missing` (": no VERTEX_START tag"), when a tag is.
bool CutShaderFile(const std::string& file, ShaderParts& parts, std::string& missing);
// The driver's message for the failed step ("vertex", "fragment" or "link") of the file the user
// knows as `shown`, a line per error with its line counted in the file.
void AddShaderMessages(const std::string& message, const std::string& shown, const ShaderParts& parts,
    const std::string& step, std::vector<std::string>& errors);
// The shader folder as the user knows it: as given, or the repository's, from here when it lies
// below, else in full; without a trailing '/'.
std::string ShownShaderFolder(const std::string& given, const std::string& repository);
