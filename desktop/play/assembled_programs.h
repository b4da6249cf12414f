// The fast path's per-pixel programs as the mod holds them: each assembled for a set of per-pixel
// effects from combined.glsl and each effect's part of its own file. The window finds the mod's
// record of them and its own function that assembles them in the library file's symbol table, so
// that after an edit a program is assembled again exactly as the mod assembles it, for its set.
#pragma once

#include <string>
#include <vector>

#include "mod_library.h"

// False when the library's symbol table does not show them (a stripped library).
bool FindAssembledPrograms(const ModLibrary& mod);

// Whether a program the mod assembled (and did not find broken) holds a part of the shader file
// `file`; each holds combined.glsl's.
bool AssembledProgramsHold(const std::string& file);

// One of them: the game stand-in's index of it, and its stage texts.
struct AssembledProgram {
    int index;
    std::string vertex, fragment;
};
// Those that hold a part of `file`, assembled again from the files of `folder` (the mod's shader
// folder) as they are now. False, with why in `failure`, when one cannot be: a file of its set
// cannot be read or lacks a tag (`shown` names the folder for the user), or a part is missing.
// Between frames, on the game's thread.
bool AssembleAgain(const std::string& file, const std::string& folder, const std::string& shown,
    std::vector<AssembledProgram>& programs, std::string& failure);
