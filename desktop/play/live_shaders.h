// Shader files edited while the window runs. The window looks at the shader folder a few times a
// second; a file that changed is built again by the game stand-in in place of the program the
// mod made from it (GameStandInReplaceShader), with the mod's settings, the camera and the frame
// count as they are, on either path. A file that does not build leaves the last good program
// running and its errors standing, with the file's own line numbers, until it builds. The fast
// path's per-pixel programs that hold a part of the file follow at the next frame, assembled again
// by the mod's own code (assembled_programs.h).
#pragma once

#include <string>
#include <vector>

// `folder` is where the files are read, `shown` the folder as the user knows it, `log` the mod's
// log, whose "Compiling" lines give the order in which it made its programs.
void WatchShaders(const std::string& folder, const std::string& shown, const std::string& log);
// Before a frame: asks for the next changed file to be built again.
void ReloadChangedShader();
// After the frame: what came of the file asked for, a line to tell; empty when nothing did.
std::string TakeShaderReload();
// Whether a file of the effect `effect` (an EffectId) does not build: the panel marks it.
bool EffectShaderBroken(int effect);
// The errors of the files that do not build, a line each; empty when every file builds.
const std::vector<std::string>& ShaderErrors();
