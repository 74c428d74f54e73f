// Small program-wide utilities of the game data: shared-text builders, the generator seeds taken
// from the program's seed source, and the holder that keeps a finished battle's objects alive
// for the scripts (the battle backup).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/lua/lua_call.h"
#include "foundation/strings/shared_string.h"

namespace tovel::data {

// Wide printf (the C runtime's rules) into a new shared text; an empty or failed result is none.
tovel::shared_wstring format_shared_wstring(const wchar_t* format, va_list args);
tovel::shared_wstring format_shared_wstring(const wchar_t* format, ...);
// The text without its trailing white space; all white space gives none.
tovel::shared_wstring trim_trailing_space(const tovel::shared_wstring& text);
// The UTF-8 form of a shared text (none gives the empty text).
std::string to_utf8_text(const tovel::shared_wstring& text);
// Writes a narrow text of the thread code page to a wide stream.
void write_narrow_text(std::wostream& stream, const char* text);
// Wide printf into a fixed buffer of 128 characters; the count written, -1 when it does not fit
// (the buffer then holds the empty text).
int format_into_buffer(wchar_t (&buffer)[128], const wchar_t* format, ...);

// Seeds from the program's seed source (four non-zero words per draw).
uint32_t seed_from_global_random();
// {second word, first word} of one draw.
void seed_pair_from_global_random(uint32_t out[2]);
void seed_block_from_global_random(uint32_t out[4]);

// The objects of a finished battle, kept alive while the script global
// "btl_backuped_resource" holds this object (pushed as a full userdata). Releasing the last
// reference drops one shared count of every object in the payload.
class btl_backuped_resource_t : public tovel::lua::full_userdata_t {
public:
    using payload_t = std::vector<std::shared_ptr<const void>>;

    explicit btl_backuped_resource_t(payload_t payload) : payload_(std::move(payload)) {}

    // The scripts only hold it: no methods.
    void fill_metatable(lua_State*, int, int) override {}
    const payload_t& payload() const { return payload_; }

private:
    payload_t payload_;
};

// One shared allocation for the object and its counts; takes the payload over.
std::shared_ptr<btl_backuped_resource_t> make_backuped_resource(btl_backuped_resource_t::payload_t payload);

} // namespace tovel::data
