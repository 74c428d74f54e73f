// Script frames, the three functions of every script and the run loop.
#include "script/script_frames.h"

#include <cwctype>
#include <string.h>

#include "script/LuaScript.h"
#include "script/host/host_services_local.h"
#include "script/script_engine.h"
#include "script/script_log.h"

namespace {

// Drives scripts as a stack of frames, each naming a script and a label in it. A script is reached
// through the global Lua functions _<identifier>_jump_, _loop_ and _exist_, each called with the
// label. PushScriptFrame enters a label through _jump_; RunScript then calls the top frame's
// _loop_ again and again and carries out the command it answers, until a script waits, the stack
// is empty or something fails. The host callback hears of these steps as numbered events, with
// report_summary muting the inner ones while a larger step is under way.
void send_event(ScriptContext& context, int32_t event, int32_t result)
{
    if (context.host_callback) context.host_callback(&context, event, result, context.user_data);
}

std::string function_name(const std::wstring& identifier, const char* suffix)
{
    // Identifier "shop" with suffix "_jump_" gives "_shop_jump_".
    return "_" + script_host::wide_to_utf8(identifier) + suffix;
}

// Calls one of the three functions of a script with the label.
bool call_label_function(ScriptContext& context, const std::wstring& identifier, const char* suffix,
                         const std::string& label, ScriptValues* results, int result_count)
{
    ScriptValues args;
    args.AddString(label);
    return CallScriptFunction(context.state, context.error_handler, function_name(identifier, suffix).c_str(),
                              results, result_count, &args);
}

std::wstring label_text(const std::string& label)
{
    return script_host::utf8_to_wide(label);
}

std::wstring frame_file_path(const ScriptFrame& frame)
{
    return script_host::resolve_localized(ScriptPath(frame.name));
}

void log_frames(const ScriptContext& context)
{
    // Newest frame first, so the running script heads the list.
    for (auto it = context.frames.rbegin(); it != context.frames.rend(); ++it)
        ScriptLogLine(frame_file_path(*it) + L"[" + label_text(it->label) + L"]:");
}

} // namespace

std::wstring MakeScriptIdentifier(const std::wstring& name)
{
    std::wstring id = name;
    for (wchar_t& c : id)
        if (c != L'_' && !std::iswalnum(static_cast<wint_t>(c))) c = L'_';
    return id;
}

std::wstring ScriptBaseName(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // Searched after the folder is cut off, so a dot in a folder name does no harm. Only the last
    // extension goes: "ev.01.scb" gives "ev.01".
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    return name;
}

bool HasScriptLabel(ScriptContext& context, const wchar_t* path, const char* label)
{
    // Without a running script the answer is false, even when a path is given.
    if (context.frames.empty()) return false;
    std::wstring identifier;
    if (path) {
        bool found = false;
        for (const ScriptFrame& frame : context.frames) {
            // A script that already has a frame is not loaded again; paths are compared without
            // regard to case.
            if (_wcsicmp(frame.path.c_str(), path) == 0) {
                identifier = frame.identifier;
                found = true;
                break;
            }
        }
        if (!found) {
            if (!LoadScript(context, path)) return false;
            identifier = MakeScriptIdentifier(ScriptBaseName(path));
        }
    } else {
        identifier = context.frames.back().identifier;
    }
    ScriptValues results;
    if (!call_label_function(context, identifier, "_exist_", label ? label : "", &results, 1)) return false;
    // Only a real boolean true counts; another value, even one Lua treats as true, means no.
    return results.size() >= 1 && results[0].type == ScriptValue::Boolean && results[0].boolean;
}

bool PushScriptFrame(ScriptContext& context, const std::wstring& path, const char* label, const wchar_t* tag)
{
    const std::string label_utf8 = label ? label : "";
    // Loading comes before the push, so a missing script leaves the frames as they were.
    if (!LoadScript(context, path)) {
        ScriptLogLine(L"error" + std::wstring(tag ? tag : L"") + L" script is not found. " + path + L"[" +
                      label_text(label_utf8) + L"]");
        if (ScriptLogEnabled()) {
            ScriptLogLine(L"-- Script call stack");
            log_frames(context);
            ScriptLogLine(L"--");
        }
        return false;
    }
    ScriptFrame frame;
    frame.path = path;
    frame.name = ScriptBaseName(path);
    frame.label = label_utf8;
    frame.identifier = MakeScriptIdentifier(frame.name);
    // Copied because the frame is moved into the vector on the next line, and a reference into the
    // vector could be invalidated when the frames change.
    const std::wstring identifier = frame.identifier;
    context.frames.push_back(std::move(frame));

    // The frame is already on the stack, so code reached from _jump_ sees this script as the top
    // one. If _jump_ fails, the frame stays.
    const bool result = call_label_function(context, identifier, "_jump_", label_utf8, nullptr, 0);
    send_event(context, 4, result);
    // Event 4 follows every push; event 1 is added only for a plain call, not for a push inside an
    // exec, a jump or a return.
    if (context.report_summary == 1) send_event(context, 1, result);
    return result;
}

bool ExecScript(ScriptContext& context, const std::wstring& path, const char* label)
{
    if (!context.frames.empty()) {
        // The old frame goes before the new script is loaded, so when that script is missing the
        // stack is one frame shorter.
        context.frames.pop_back();
        send_event(context, 5, 0);
    }
    // A caller has already muted the summaries and will send its own, so the flag must stay 0
    // here.
    if (context.report_summary == 0) return PushScriptFrame(context, path, label, L": ExecScript:");
    // Mutes event 1 of the inner push. Replacing a frame thus sends 5, 4 and 0, and a jump 5, 4
    // and 2.
    context.report_summary = 0;
    const bool result = PushScriptFrame(context, path, label, L": ExecScript:");
    context.report_summary = 1;
    send_event(context, 0, result);
    return result;
}

bool JumpScript(ScriptContext& context, const char* label)
{
    if (context.frames.empty()) {
        ScriptLogLine(L"error: JumpScript: script is not found. [" + label_text(label ? label : "") + L"]");
        return false;
    }
    // The top frame is about to be destroyed.
    const std::string label_copy = label ? label : "";
    const std::wstring path = context.frames.back().path;
    if (context.report_summary == 0) return ExecScript(context, path, label_copy.c_str());
    context.report_summary = 0;
    const bool result = ExecScript(context, path, label_copy.c_str());
    context.report_summary = 1;
    send_event(context, 2, result);
    return result;
}

bool RunScript()
{
    // Once an error has been counted, no script code runs until the count is back at 0.
    if (GetScriptErrorCount() != 0) return false;
    ScriptContext* context = GetScriptContext();
    if (!context) return true;
    ScriptPrecisionScope precision;
    while (!context->frames.empty()) {
        // A copy, so the name and label stay valid however the frames change during the Lua call.
        const ScriptFrame top = context->frames.back();
        ScriptValues results;
        if (!call_label_function(*context, top.identifier, "_loop_", top.label, &results, 3)) {
            AddScriptError();
            return false;
        }
        if (results.size() < 3) {
            ScriptLogLine(L"error: RunScript: result size error. " + std::to_wstring(results.size()));
            AddScriptError();
            return false;
        }
        // Nil means the script waits: its frame stays, and the next RunScript calls the same
        // _loop_ with the same label.
        if (results[0].type == ScriptValue::Nil) return true;

        // Scripts answer strings; a nil script or label means the top frame's, like an empty one.
        const char command = results[0].type == ScriptValue::String && !results[0].text.empty()
                                 ? results[0].text[0]
                                 : '\0';
        std::wstring script = top.name;
        if (results[1].type == ScriptValue::String && !results[1].text.empty())
            script = script_host::utf8_to_wide(results[1].text);
        std::string label = top.label;
        if (results[2].type == ScriptValue::String && !results[2].text.empty()) label = results[2].text;

        bool ok = true;
        switch (command) {
        // Stricter than CallScript: a failing _jump_ ends the run here, although its frame was
        // pushed.
        case 'c': ok = PushScriptFrame(*context, ScriptPath(script), label.c_str(), L": CallScript:"); break;
        case 'e': ok = ExecScript(*context, ScriptPath(script), label.c_str()); break;
        case 'j': ok = JumpScript(*context, label.c_str()); break;
        case 'r':
            context->frames.pop_back();
            send_event(*context, 5, 0);
            // The host may answer 0 to event 3 to stop here; the frames below stay and take over
            // at the next RunScript.
            if (context->host_callback &&
                context->host_callback(context, 3, 0, context->user_data) == 0)
                return true;
            if (context->frames.empty()) break;
            context->report_summary = 0;
            // The caller is entered anew at the label its frame holds. If A was pushed at "start"
            // and called B, B's return runs A's _jump_ with "start" again. The summaries are
            // muted, so this sends 5 and 4 but no event 2.
            ok = JumpScript(*context, context->frames.back().label.c_str());
            context->report_summary = 1;
            break;
        default: {
            // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a
            // different wide character.
            std::wstring shown = command ? std::wstring(1, static_cast<wchar_t>(static_cast<unsigned char>(command)))
                                         : std::wstring(L"?");
            ScriptLogLine(L"error: RunScript: result code error. " + shown);
            ScriptLogLine(results[0].type == ScriptValue::String ? script_host::utf8_to_wide(results[0].text)
                                                                  : std::wstring(L"(not a text)"));
            DumpScriptCallStack(*context);
            ScriptLogLine(L"--");
            AddScriptError();
            return false;
        }
        }
        if (!ok) {
            AddScriptError();
            return false;
        }
    }
    return true;
}

void DumpScriptCallStack(ScriptContext& context)
{
    if (!ScriptLogEnabled()) return;
    ScriptLogLine(L"-- Script call stack");
    log_frames(context);
}

bool GetScriptFrameName(int n, std::wstring& name)
{
    ScriptContext* context = GetScriptContext();
    if (!context || n < 0 || static_cast<size_t>(n) >= context->frames.size()) return false;
    // n counts down from the top: with three frames, 0 is the running script at index 2, 2 is the
    // oldest at index 0, and 3 is refused with the output untouched.
    name = context->frames[context->frames.size() - 1 - static_cast<size_t>(n)].name;
    return true;
}

bool GetScriptFrameLabel(int n, std::string& label)
{
    ScriptContext* context = GetScriptContext();
    if (!context || n < 0 || static_cast<size_t>(n) >= context->frames.size()) return false;
    label = context->frames[context->frames.size() - 1 - static_cast<size_t>(n)].label;
    return true;
}

bool GetTopScriptLabel(std::string& label) { return GetScriptFrameLabel(0, label); }

namespace {
std::string& saved_label()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    // It lies outside the context and therefore survives Finalize.
    static std::string label;
    return label;
}
} // namespace

const std::string& SavedScriptLabel() { return saved_label(); }
void SetSavedScriptLabel(const std::string& label) { saved_label() = label; }
