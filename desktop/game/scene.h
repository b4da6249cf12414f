// The test scene the game draws into the alternative target each frame, on the queue thread.
#pragma once

// Renderer start: the scene's program, vertices and texture.
void SceneCreate();
// Clears the bound target and draws the scene with depth test; puts back the program, texture
// binding and depth test it changed.
void SceneDraw();
