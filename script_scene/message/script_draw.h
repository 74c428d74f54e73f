// The scenario screen of a frame: the script scene with its layers and sprites, the backlog and on
// top the two message windows with their backgrounds, frames, faces, the button bar and the text,
// then the wait mark. The script process's draw calls it once a frame.
#pragma once

int DrawScriptProcess();
