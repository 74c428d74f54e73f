// The four steps that change or end the running game: saving into a slot, loading a slot,
// returning to the title and leaving the program. Each asks first with an in-game message box
// (unless asking is off), then does the work, reports the outcome and lets the scripts play a
// system voice ("pre_save", "post_load", "pre_quit" ...).
//
// A completion function gets 0 (done), -1 (the answer was not Yes) or the save or load error.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

using saveload_completion_t = std::function<void(std::int32_t result)>;

struct load_and_notify_t {
    std::int32_t code_page = 65001;
    std::uint8_t no_ask = 0;
};

// What a step keeps until its question is answered.
struct saveload_process_t {
    std::int32_t slot = 0;
    std::int32_t command_id = 0; // 0: the slot's own command
    std::uint8_t layer = 0;
    std::int32_t notify = 0;
    std::uint8_t argument = 0;
    std::int32_t ask_marker = -2; // -1 asked, -2 not asked
    saveload_completion_t completion;
    load_and_notify_t load;
};

// Saves the running game into the slot; asks first (ask not negative) when a normal slot holds
// data. The outcome notice shows when notify is not negative; a failure always shows.
void SaveAndNotify(std::int32_t slot, std::int32_t command_id, std::uint8_t layer, std::int32_t ask,
                   std::int32_t notify, std::uint8_t argument, saveload_completion_t completion);
// Loads the slot; asks first unless ask is negative (autosave and interrupt slots ask unless
// no_ask; other slots from 100 never ask). The done notice shows when notify is at least 1.
void LoadAndNotify(std::int32_t slot, std::int32_t command_id, std::uint8_t layer, std::int32_t ask,
                   std::int32_t notify, std::uint8_t argument, saveload_completion_t completion,
                   load_and_notify_t options);
void post_save(const saveload_process_t& record, std::int32_t answer);
void post_load(const saveload_process_t& record, std::int32_t answer);

// Return to the title (window command 41002) and leave the program (WM_CLOSE).
void pre_restart();
void post_restart(std::int32_t answer);
void pre_quit();
void post_quit(std::int32_t answer);

// The window's slot commands: 40400 + slot saves, 40200 + slot loads; true when a load started.
// An unknown id plays the refusal sound.
bool handle_slot_command(std::int32_t command_id, std::int32_t ask, std::int32_t notify);

// A text of a table used as a format: its conversions must be exactly those of kinds ('s' a text,
// 'd' a number) or the compiled-in English text is used. Only %s, %d with flags and width, and
// %% are formats. Exposed for the tests.
struct format_arg_t {
    std::wstring text;
    long long number = 0;
    bool is_text = false;
};
std::wstring FormatChecked(const wchar_t* format, const wchar_t* fallback, const char* kinds,
                           const format_arg_t* args, std::size_t count);
// A text of the save-and-load table formatted through FormatChecked (its compiled-in text is the
// fallback).
std::wstring SaveTableText(std::uint32_t index, const char* kinds, std::initializer_list<format_arg_t> args);
