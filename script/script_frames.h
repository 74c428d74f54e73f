// Script frames and the run loop.
//
// A scenario is a set of script files; each defines three global Lua functions named from the
// script's identifier (its file base name with every character other than a letter, a digit or
// "_" turned into "_"), each taking a label:
//   _<id>_exist_(label) -> true when the script has the label
//   _<id>_jump_(label)  -> called when a frame has been entered at the label
//   _<id>_loop_(label)  -> command, script, label: "c" call (push a frame), "e" exec (replace the
//                          top frame), "j" jump (re-enter the top script at another label),
//                          "r" return (pop and re-enter the caller); a nil command waits for the
//                          next frame step. An empty script or label means the top frame's.
// The context keeps the frames as a stack; the host callback is told of every push and pop.
//
// Host callback events: 0 an outermost ExecScript finished, 1 an outermost push finished,
// 2 an outermost JumpScript finished (all three with the result), 3 asks after a return whether
// the script's own process is on top (non-zero = yes, go on), 4 a frame has been pushed (with
// the jump function's result), 5 a frame has been popped.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct ScriptContext;

struct ScriptFrame {
    std::wstring path;       // full file path, as pushed
    std::wstring name;       // base name without folder and extension
    std::string label;       // UTF-8
    std::wstring identifier; // name with non-word characters replaced by "_"
};

// The identifier a script of this base name gets.
std::wstring MakeScriptIdentifier(const std::wstring& name);
// The base name of a path: without folder and extension.
std::wstring ScriptBaseName(const std::wstring& path);

bool HasScriptLabel(ScriptContext& context, const wchar_t* path, const char* label);
// tag is ": CallScript:" or ": ExecScript:".
bool PushScriptFrame(ScriptContext& context, const std::wstring& path, const char* label,
                     const wchar_t* tag);
bool ExecScript(ScriptContext& context, const std::wstring& path, const char* label);
bool JumpScript(ScriptContext& context, const char* label);
// One step of the program's context: runs loop functions until one waits. False when a script
// failed (also when an earlier failure is still in force).
bool RunScript();
void DumpScriptCallStack(ScriptContext& context);

// Name and label of the frame n places below the top (0 = top); false when there is none.
bool GetScriptFrameName(int n, std::wstring& name);
bool GetScriptFrameLabel(int n, std::string& label);
bool GetTopScriptLabel(std::string& label);

// The saved label: where the scenario resumes a save taken now. Set by each save point (its
// frame's label) and by a load (the label it resumes at); empty before either. A battle keeps
// it when it is made, for its own saves.
const std::string& SavedScriptLabel();
void SetSavedScriptLabel(const std::string& label);
