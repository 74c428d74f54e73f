// Decoders of the title screen and the staff roll: definition and animation records with their
// cell walks, the gallery's flag file and the staff-roll records.
#include <cstring>
#include <string>
#include <vector>

#include "menus/title/staff_roll.h"
#include "menus/title/title_items.h"
#include "menus/title/title_names.h"
#include "tests/fuzz/fuzz.h"

namespace fuzz {

namespace {

using namespace tovel::title;

// Writes v with its lowest byte first, whatever the host's byte order. The cast to unsigned makes
// the shift of a negative value well defined: -1 gives four 0xFF bytes, and 700 (0x2BC) gives BC
// 02 00 00. The four bytes must already exist in b.
void put32(Bytes& b, size_t at, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        b[at + k] = uint8_t(uint32_t(v) >> (8 * k));
}

// Definitions followed by animations: the split point is the last whole definition record.
int64_t decode_title_items(const uint8_t* data, size_t size)
{
    std::vector<DefinitionRecord> records = ParseDefinitionRecords(data, size);
    // Rests on the parser counting whole records only, so used cannot pass size; otherwise the
    // subtraction below would wrap around.
    size_t used = records.size() * kDefinitionRecordSize;
    std::vector<AnimationRecord> motion = ParseAnimationRecords(data + used, size - used);
    int64_t cells = 0;
    for (const DefinitionRecord& r : records) {
        std::vector<Cell> walked = WalkCells(r, 1, nullptr, nullptr);
        if (int64_t(walked.size()) > kMaxCellsPerRecord)
            fuzz_fail("a record walked more cells than any title holds");
        // The wrapped value is dropped. The call is made only to run the wrapping on whatever
        // source coordinates the input produced.
        for (const Cell& c : walked)
            WrapSource(c.source[0], 512, 256);
        cells += int64_t(walked.size());
    }
    // Four steps of 0.25 add up to one unit of time, and step & 1 passes 0, 1, 0, 1 so that both
    // settings of the second argument are run.
    for (int step = 0; step < 4; ++step) {
        AdvanceAnimations(motion, 0.25f);
        EvaluateAnimations(motion, step & 1);
    }
    // Without a definition record the result is -1, even if animation records could be parsed from
    // the input.
    return records.empty() ? -1 : std::min<int64_t>(cells, 1000);
}

std::vector<Bytes> seeds_title_items(const SeedPlaces& places)
{
    // One definition record and two animation records, all zero at first, so that just the fields
    // that differ from zero are written below.
    Bytes b(kDefinitionRecordSize + 2 * kAnimationRecordSize, 0);
    put32(b, 108, 3);
    put32(b, 112, 2);
    put32(b, 116, 4);
    put32(b, 120, 1);
    put32(b, 124, 100);
    put32(b, 128, 50);
    put32(b, 148, 700);
    put32(b, 236, 0);
    put32(b, 244, -1);
    // From here offsets are relative to the first animation record. The second one stays all zero.
    size_t a = kDefinitionRecordSize;
    put32(b, a + 4, 1);
    float half = 0.5f, hundred = 100.0f;
    std::memcpy(&b[a + 12], &half, 4);
    put32(b, a + 20, kAnimMove);
    put32(b, a + 24, 1);
    std::memcpy(&b[a + 32], &hundred, 4);
    // The demo's title: the top screen with its animations, the gallery.
    std::vector<Bytes> seeds{b};
    for (const char* name : {"title_gallery.dat", "title_top.dat"}) {
        for (Bytes& d : read_matching(places.data + "/data", name)) {
            // The animation records are appended to the top screen's definitions, which gives the
            // joined layout that decode_title_items splits. The gallery goes in alone.
            if (std::string(name) == "title_top.dat")
                for (Bytes& anim : read_matching(places.data + "/data", "title_top_anim.dat"))
                    d.insert(d.end(), anim.begin(), anim.end());
            seeds.push_back(std::move(d));
        }
    }
    return seeds;
}

// The flag file: an accepted file's log encodes and decodes back to itself.
int64_t decode_title_flags(const uint8_t* data, size_t size)
{
    std::string log;
    if (!DecodeTitleFlagFile(data, size, 0x12345678u, log))
        return -1;
    Bytes again = EncodeTitleFlagFile(log, 99, 0x12345678u);
    std::string back;
    // A written file below 10 bytes only has to be accepted again; from 10 bytes on, its log must
    // also come back the same.
    if (!DecodeTitleFlagFile(again.data(), again.size(), 0x12345678u, back) || (again.size() >= 10 && back != log))
        fuzz_fail("a flag file's log does not survive a write and a read");
    return int64_t(log.size() % 64);
}

std::vector<Bytes> seeds_title_flags(const SeedPlaces&)
{
    // The length is given because the text holds zero bytes: 4 + 1 + 7 + 1 = 13. Without it the
    // string would end after "bg01".
    const std::string log("bg01\0picture\0", 13);
    Bytes plain(8, 0);
    plain.insert(plain.end(), log.begin(), log.end());
    Bytes mode1 = EncodeTitleFlagFile(log, 7, 0x12345678u);
    // Overwrites only the first four bytes and leaves the rest as the encoder wrote it.
    put32(mode1, 0, 1);
    return {plain, EncodeTitleFlagFile(log, 7, 0x12345678u), mode1, Bytes(9, 0)};
}

class CountingHost : public StaffRollHost {
public:
    // Font 4 answers -1, so input that selects it meets a line height that is not positive.
    int LineHeight(int font) override { return font == 4 ? -1 : 20; }
    int TextWidth(int, const std::string& text) override { return int(text.size()) * 10; }
    int LoadPicture(const std::string& name, int& width, int& height) override
    {
        // A failed load leaves the count alone, matching ReleasePicture, which ignores negative
        // handles.
        if (name.empty())
            return -1;
        width = height = 64;
        // The handle is the count before this load, so handles can repeat: after loading 0 and 1
        // and releasing 0, the next load gives 1 again. The host checks the balance, not which
        // picture was released.
        return live++;
    }
    void ReleasePicture(int handle) override
    {
        if (handle >= 0)
            --live;
    }
    int live = 0;
};

// Staff rolls: a refused file keeps no picture; an accepted one gives every picture back.
int64_t decode_staff_roll(const uint8_t* data, size_t size)
{
    CountingHost host;
    StaffRoll roll;
    roll.created_music_time = 1000;
    bool ok = LoadStaffRoll(roll, data, size, host, StaffRollArea{});
    if (!ok) {
        if (host.live != 0)
            fuzz_fail("a refused staff roll kept pictures");
        return -1;
    }
    for (double now : {0.0, 5000.0, 1e12})
        AdvanceStaffRoll(roll, now, host);
    // Must come before the count is checked, since pictures may rightly be held until the roll is
    // released.
    ReleaseStaffRoll(roll, host);
    if (host.live != 0)
        fuzz_fail("a staff roll did not give its pictures back");
    // The number of whole records folded into 0 to 63, so an accepted file never gives -1.
    return int64_t(size / kStaffRecordSize % 64);
}

std::vector<Bytes> seeds_staff_roll(const SeedPlaces& places)
{
    struct Rec {
        int32_t type, value;
        char align;
        const char* text;
    } recs[] = {{0, 1000, 0, ""}, {1, 15000, 0, ""}, {10, 0, 'C', "Cast"}, {23, 1000, 0, "logo"},
                {20, 0, 0, "scroll"}, {100, 200, 0, ""}, {26, 500, 0, "logo"}, {11, 0, 'X', "odd"}, {101, 300, 0, ""}};
    // The buffer is zeroed, so each text copied below without its terminator is still followed by
    // a zero.
    Bytes b(sizeof recs / sizeof recs[0] * kStaffRecordSize, 0);
    size_t at = 0;
    for (const Rec& r : recs) {
        put32(b, at, r.type);
        put32(b, at + 4, r.value);
        // Each record holds type at 0, value at 4, alignment at 8 and the text from 9 on.
        b[at + 8] = uint8_t(r.align);
        std::memcpy(&b[at + 9], r.text, std::strlen(r.text));
        at += kStaffRecordSize;
    }
    std::vector<Bytes> seeds = read_matching(places.data + "/data", "staffroll.dat");
    seeds.push_back(b);
    return seeds;
}

const Registrar title_items{{"title_items", decode_title_items, seeds_title_items, nullptr}};
const Registrar title_flags{{"title_flags", decode_title_flags, seeds_title_flags, nullptr}};
const Registrar staff_roll{{"staff_roll", decode_staff_roll, seeds_staff_roll, nullptr}};

} // namespace

} // namespace fuzz
