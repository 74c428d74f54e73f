// The user-data pass over X files: decoding the game's data objects in both layouts D3DX builds
// hand out, bounds on every count and string, and the pass over whole files.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/mesh/xfile_user_data.h"
#include "tests/support/test_paths.h"

namespace {

// Builds locked data the way a D3DX build with the given layout hands it out.
class DataBuilder {
public:
    // The calls return the builder, so a test writes the fields in the order the decoder meets
    // them. Only text depends on the layout; numbers are the same in both.
    explicit DataBuilder(XFileStringLayout layout) : layout_(layout) {}
    DataBuilder& u32(uint32_t v)
    {
        // Lowest byte first: 30 becomes 1E 00 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    DataBuilder& text(const char* s)
    {
        // Inline text carries its terminator, so "Wave" takes 5 bytes and the number after it
        // starts at offset 5. A decoder therefore cannot rely on numbers being aligned.
        if (layout_ == XFileStringLayout::inline_text) {
            bytes.insert(bytes.end(), s, s + std::strlen(s) + 1);
        } else {
            // Only the address goes into the data, 4 or 8 bytes depending on the build. The text
            // must outlive the bytes, which holds for the string literals used here.
            unsigned char p[sizeof(const char*)];
            std::memcpy(p, &s, sizeof s);
            bytes.insert(bytes.end(), p, p + sizeof p);
        }
        return *this;
    }
    // Adds exactly n bytes with no terminator, whatever the layout, to build data that breaks off
    // inside a name.
    DataBuilder& raw(const char* s, size_t n)
    {
        bytes.insert(bytes.end(), s, s + n);
        return *this;
    }
    std::vector<unsigned char> bytes;

private:
    XFileStringLayout layout_;
};

// Reads in binary so that sizes and line ends stay as stored. A file that cannot be opened gives
// an empty string and no error.
std::string read_file(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const XFileStringLayout kLayouts[] = {XFileStringLayout::inline_text, XFileStringLayout::pointer};

} // namespace

TEST(XFileUserData, TheRunningLibraryHasAKnownStringLayout)
{
    // The other tests name their layout themselves. The pass over real files depends on the layout
    // of the library on this machine, so this test points at the cause when they fail.
    EXPECT_NE(ProbeXFileStringLayout(), XFileStringLayout::unknown);
}

TEST(XFileUserData, MaterialNamesAreReadWhileTheDataLasts)
{
    for (XFileStringLayout layout : kLayouts) {
        // Adds the layout to each failure message, since both go through the same lines.
        SCOPED_TRACE(static_cast<int>(layout));
        std::vector<std::string> names;
        DataBuilder two(layout);
        two.u32(2).text("Skin").text("Cloth");
        // The 100 is the longest name accepted. The result replaces what the vector held: the next
        // call reuses names and expects "Only" by itself.
        ASSERT_TRUE(DecodeMaterialNames(two.bytes.data(), two.bytes.size(), layout, 100, &names));
        EXPECT_EQ(names, (std::vector<std::string>{"Skin", "Cloth"}));

        // A count beyond the names present takes the names there are.
        DataBuilder short_of_names(layout);
        short_of_names.u32(5).text("Only");
        ASSERT_TRUE(DecodeMaterialNames(short_of_names.bytes.data(), short_of_names.bytes.size(), layout, 100, &names));
        EXPECT_EQ(names, (std::vector<std::string>{"Only"}));

        // Three bytes or fewer fail.
        EXPECT_FALSE(DecodeMaterialNames(two.bytes.data(), 3, layout, 100, &names));
        // The count takes 4 bytes, so 3 cannot even hold that. Failure empties the list, where
        // DecodeAnimationEvents leaves its result as it was.
        EXPECT_TRUE(names.empty());
    }
}

TEST(XFileUserData, MaterialNamesStopAtAnUnterminatedOrOverlongName)
{
    DataBuilder inline_data(XFileStringLayout::inline_text);
    // The count promises two names, but the bytes end after "Clo" without a terminator. The cut
    // name is dropped, not returned in part, and the call still succeeds with the first.
    inline_data.u32(2).text("Skin").raw("Clo", 3);
    std::vector<std::string> names;
    ASSERT_TRUE(DecodeMaterialNames(inline_data.bytes.data(), inline_data.bytes.size(),
                                    XFileStringLayout::inline_text, 100, &names));
    EXPECT_EQ(names, (std::vector<std::string>{"Skin"}));

    DataBuilder pointers(XFileStringLayout::pointer);
    // With pointers the size of the data says nothing about where a text ends, so the length limit
    // is the only bound. Of the limit of 8, "Skin" uses 4, while the second name has 27
    // characters.
    pointers.u32(2).text("Skin").text("a name longer than the file");
    ASSERT_TRUE(DecodeMaterialNames(pointers.bytes.data(), pointers.bytes.size(), XFileStringLayout::pointer, 8,
                                    &names));
    EXPECT_EQ(names, (std::vector<std::string>{"Skin"}));
}

TEST(XFileUserData, AnimationEventsDecodeInBothLayouts)
{
    for (XFileStringLayout layout : kLayouts) {
        SCOPED_TRACE(static_cast<int>(layout));
        DataBuilder data(layout);
        // Name, playback, number of events, then three numbers for each event: time, kind and
        // value. The two events are (15, 0, 1) and (30, 7, 42).
        data.text("Wave").u32(1).u32(2).u32(15).u32(0).u32(1).u32(30).u32(7).u32(42);
        XAnimationEvents events;
        ASSERT_TRUE(DecodeAnimationEvents(data.bytes.data(), data.bytes.size(), layout, 100, &events));
        EXPECT_EQ(events.animation, "Wave");
        EXPECT_EQ(events.playback, 1u);
        ASSERT_EQ(events.events.size(), 2u);
        EXPECT_EQ(events.events[1].time, 30u);
        EXPECT_EQ(events.events[1].kind, 7u);
        EXPECT_EQ(events.events[1].value, 42u);
    }
}

TEST(XFileUserData, MalformedAnimationEventsAreRejected)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    auto make = [](auto fill) {
        DataBuilder b(XFileStringLayout::inline_text);
        fill(b);
        return b.bytes;
    };
    // An event takes 12 bytes, so a count of 3 needs 36 where 12 are present. The huge count
    // guards against wrapping sums: 0xFFFFFFFF x 12 plus the 13 bytes before the events comes to 1
    // in 32 bits, which would pass a careless size check.
    const Case cases[] = {
        {"count beyond the data", make([](DataBuilder& b) { b.text("Wave").u32(0).u32(3).u32(1).u32(0).u32(1); })},
        {"huge count", make([](DataBuilder& b) { b.text("Wave").u32(0).u32(0xFFFFFFFF).u32(1).u32(0).u32(1); })},
        {"no room for the header", make([](DataBuilder& b) { b.text("Wave").u32(0); })},
        {"unterminated name", make([](DataBuilder& b) { b.raw("Wave", 4); })},
        {"unknown playback type", make([](DataBuilder& b) { b.text("Wave").u32(3).u32(0); })},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        XAnimationEvents events;
        // Set beforehand to show that a rejected object leaves the caller's result untouched.
        events.animation = "kept";
        EXPECT_FALSE(DecodeAnimationEvents(c.bytes.data(), c.bytes.size(), XFileStringLayout::inline_text, 100, &events))
            << c.what;
        EXPECT_EQ(events.animation, "kept") << c.what;
    }
}

TEST(XFileUserData, BaseTransformNeedsNineFloats)
{
    float values[9] = {2, 2, 2, 0, 90, 0, 1, 2, 3};
    float out[9] = {};
    // The size is in bytes: 35 is refused and 36, nine floats of 4, is accepted.
    EXPECT_FALSE(DecodeBaseTransform(values, sizeof values - 1, out));
    ASSERT_TRUE(DecodeBaseTransform(values, sizeof values, out));
    EXPECT_EQ(out[4], 90.0f);
    EXPECT_EQ(out[8], 3.0f);
}

TEST(XFileUserData, TheCharacterFileGivesItsNamesTransformAndEvents)
{
    const std::string file = read_file(marovel::test::source_path(L"tests/graphics/data/character.x"));
    ASSERT_FALSE(file.empty());
    XFileUserData data;
    ASSERT_EQ(ReadXFileUserData(file.data(), file.size(), &data), S_OK);
    // The file's one mesh comes second. Entry 0 has no name and stands for what lies outside any
    // mesh, so code looking for real meshes starts at index 1.
    ASSERT_EQ(data.meshes.size(), 2u);
    EXPECT_TRUE(data.meshes[0].name.empty());
    EXPECT_EQ(data.meshes[1].name, "Body");
    EXPECT_EQ(data.meshes[1].materials.size(), 2u);
    EXPECT_TRUE(data.meshes[1].has_user_names);
    // The names from the user data are kept beside the material names and do not replace them, so
    // both lists can be read.
    EXPECT_EQ(data.meshes[1].user_names, (std::vector<std::string>{"Legs", "Torso"}));
    EXPECT_TRUE(data.has_base_transform);
    ASSERT_EQ(data.events.size(), 1u);
    EXPECT_EQ(data.events[0].animation, "Wave");
    ASSERT_EQ(data.events[0].events.size(), 2u);
    EXPECT_EQ(data.events[0].events[0].time, 15u);
    EXPECT_EQ(data.events[0].events[0].kind, 0u);
    EXPECT_EQ(data.events[0].events[0].value, 1u);
    EXPECT_EQ(data.events[0].events[1].kind, 7u);
}

TEST(XFileUserData, UnnamedMaterialsBorrowTheTopLevelNames)
{
    // Two materials at the top level, then a mesh whose list holds one without a name and one
    // called Own. The geometry is a single triangle, just enough to be a mesh.
    const std::string file = "xof 0303txt 0032\n"
                             "Material Skin { 1.0; 0.0; 0.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }\n"
                             "Material Cloth { 0.0; 1.0; 0.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }\n"
                             "Mesh Cube { 3; 0.0; 0.0; 0.0;, 1.0; 0.0; 0.0;, 0.0; 1.0; 0.0;; 1; 3; 0, 1, 2;;\n"
                             " MeshMaterialList { 2; 1; 0;;\n"
                             "  Material { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }\n"
                             "  Material Own { 1.0; 1.0; 1.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }\n"
                             " }\n"
                             "}\n";
    XFileUserData data;
    ASSERT_EQ(ReadXFileUserData(file.data(), file.size(), &data), S_OK);
    ASSERT_EQ(data.meshes.size(), 2u);
    // The top-level materials are gathered in the unnamed entry 0, which is where the mesh finds
    // the names it borrows.
    EXPECT_EQ(data.meshes[0].materials, (std::vector<std::string>{"Skin", "Cloth"}));
    EXPECT_EQ(data.meshes[1].name, "Cube");
    // The first material has no name and takes "Skin", the first of the top-level ones. The second
    // keeps its own, so "Cloth" is not used.
    EXPECT_EQ(data.meshes[1].materials, (std::vector<std::string>{"Skin", "Own"}));
    EXPECT_FALSE(data.meshes[1].has_user_names);
}

TEST(XFileUserData, EventsWhoseCountLiesRejectTheFile)
{
    // A file may declare the events template as it likes; the count is still checked against the
    // bytes the object holds.
    const std::string file = "xof 0303txt 0032\n"
                             "template AnimationEvents { <46787183-A277-4CCB-B4FB-FA4ECA5676F6>\n"
                             " STRING animation; DWORD playback; DWORD nEvents; array DWORD raw[3]; }\n"
                             "AnimationEvents { \"Wave\"; 0; 5; 15, 0, 1; }\n";
    XFileUserData data;
    // The count of 5 would need 60 bytes of events, and the three numbers present make 12. One bad
    // object fails the whole file and is not just skipped.
    EXPECT_EQ(ReadXFileUserData(file.data(), file.size(), &data), E_FAIL);
}

TEST(XFileUserData, AFileTheLibraryCannotReadGivesWhatWasCollected)
{
    const std::string file = read_file(marovel::test::source_path(L"tests/graphics/data/character.x"));
    // The cuts fall at nothing at all, inside the 16 byte file header, at two places further in
    // and shortly before the end. The file has to be at least 40 bytes long for the last one to
    // make sense.
    for (size_t cut : {size_t(0), size_t(10), file.size() / 3, file.size() / 2, file.size() - 40}) {
        XFileUserData data;
        // Only the first cut bytes are passed as the size, although more follow in memory, so the
        // pass must stop at the size it is given.
        const long hr = ReadXFileUserData(file.data(), cut, &data);
        EXPECT_TRUE(hr == S_OK || hr == S_FALSE || hr == E_FAIL) << cut;
        // Holds for E_FAIL and for zero bytes too: the unnamed entry 0 is there whatever the
        // outcome, so callers can read it without checking the result first.
        EXPECT_FALSE(data.meshes.empty()) << cut;
    }
}
