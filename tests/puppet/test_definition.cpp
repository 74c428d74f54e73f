/*
 * Checks how puppet definitions written as JSON become records in a shared table. Most tests feed
 * a raw string to table_of, fetch a record with find and a motion through the local helper, then
 * compare the stored fields. Kind, record and motion names are upper-cased while reading, so two
 * spellings in one text feed the same record, and several cases use this to show what a later
 * value replaces, extends or leaves alone. Tables are held by shared pointers, and the plain
 * pointers taken from them are valid only while the table lives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/file_loading.h"
#include "puppet/definition.h"
#include "tests/puppet/puppet_test_support.h"

using namespace tovel::puppet;
using puppet_test::json;
using puppet_test::table_of;
using puppet_test::u8;
using puppet_test::wide;

namespace {

// Looks a record up without creating one, so null means that reading made no such record. The name
// has to be given in its stored case, because the match is exact.
puppet_def_t* find(shared_t& t, char kind, const wchar_t* name) { return find_definition(t, kind, wide(name)); }

// Searches with find because operator[] would insert an entry and upset the checks on
// motions.size(). A null definition gives a null motion, so a single ASSERT_TRUE covers both. The
// map keeps ownership of the result.
anime_inf_t* motion(puppet_def_t* def, const char* name)
{
    if (!def)
        return nullptr;
    auto it = def->motions.find(u8(name));
    return it == def->motions.end() ? nullptr : it->second.get();
}

// Converts to std::string, so expectations can compare with plain literals and a failure prints
// readable text.
std::string text(const u8string_t& s) { return std::string(reinterpret_cast<const char*>(s.c_str()), size_t(s.length())); }

} // namespace

TEST(PuppetDefinition, MissingFileGivesAnEmptyTableAndLookupsCreateEmptyRecords)
{
    // The folder and the cache are global. The cache is reset after the folder changes, so that
    // the next request has to load from the new place instead of reusing an earlier table.
    tovel::data::set_data_folder(L"Z:\\no\\such\\folder");
    reset_definition_cache();
    auto table = get_shared_definitions();
    EXPECT_TRUE(table->kinds.empty());
    puppet_def_t& def = definition_for(*table, 'M', wide(L"HERO"));
    EXPECT_TRUE(def.motions.empty());
    EXPECT_FALSE(def.faces);
    // The same address comes back, so definition_for stored the record in the table and did not
    // return a temporary.
    EXPECT_EQ(&def, find(*table, 'M', L"HERO"));
    // The cache hands out the same table while it lives, and a fresh one after.
    EXPECT_EQ(table, get_shared_definitions());
    // A weak pointer watches the table without keeping it alive. It expires once the test lets go,
    // which shows that the cache itself holds no owning reference.
    std::weak_ptr<shared_t> old = table;
    table.reset();
    EXPECT_TRUE(old.expired());
    // The old table held a record for HERO, so an empty one here proves that it was built anew.
    EXPECT_TRUE(get_shared_definitions()->kinds.empty());
    reset_definition_cache();
    tovel::data::reset_data_folder();
}

TEST(PuppetDefinition, RootsAndKindKeysThatAreNotDefinitionsAreIgnored)
{
    // The root is an array, so the well-formed definition inside it is not reached.
    EXPECT_TRUE(table_of(R"([{"M": {"A": {"STAND": [[8, "STAND"]]}}}])")->kinds.empty());
    // Three ways to be skipped: a kind key of two characters, a kind whose value is a number, and
    // a record whose value is a number. The last does not even leave an empty entry for its kind.
    auto t = table_of(R"({"MM": {"A": {"STAND": [[8, "STAND"]]}}, "S": 5, "E": {"X": 3}})");
    EXPECT_TRUE(t->kinds.empty());
    // Damaged bytes read as far as they go and never crash.
    shared_t damaged;
    const uint8_t junk[] = {0x09, 0x17, 0x01};
    read_puppet_definitions(damaged, junk, sizeof junk);
    // A null pointer is passed together with a length of zero, the case of having no data at all.
    read_puppet_definitions(damaged, nullptr, 0);
    SUCCEED();
}

TEST(PuppetDefinition, LowerCaseKindsMergeAndFlagOnlyOnceAMotionKeyIsRead)
{
    // The case of the kind key chooses the flag value: a motion read under "m" or "s" sets it to
    // 1, and one read under "M" sets it to 0. Both spellings of a kind share one map, so the two
    // parts of ORC meet in one record.
    auto t = table_of(R"({"m": {"orc": {".l": ["hand"]}, "ogre": {"stand": {".A": [[8, "stand"]]}}},
                          "M": {"Orc": {"walk": [[8, "walk"]]}},
                          "s": {"bat": {"fly": [[8, "fly"]]}}})");
    puppet_def_t* orc = find(*t, 'M', L"ORC");
    ASSERT_TRUE(orc);
    // ".l" under "m" leaves the flag alone; the later motion key under "M" clears it.
    EXPECT_EQ(0, orc->model_flag);
    EXPECT_EQ(1u, orc->locater_names.size());
    EXPECT_TRUE(motion(orc, "WALK"));
    EXPECT_EQ(1, find(*t, 'M', L"OGRE")->model_flag);
    EXPECT_EQ(1, find(*t, 'S', L"BAT")->sprite_flag);
    // Each kind has its own flag, so a lower-case "s" leaves model_flag at 0.
    EXPECT_EQ(0, find(*t, 'S', L"BAT")->model_flag);
}

TEST(PuppetDefinition, EmptyEntriesCreateNothingAndOnlyNamesCreateAPlainRecord)
{
    // An empty object and a number create no record, while a lone setting is enough to create one.
    // The setting is a bare string here and is read like a list of one name.
    auto t = table_of(R"({"M": {"ghost": {}, "post": {".l": "tip"}, "odd": 7}})");
    EXPECT_FALSE(find(*t, 'M', L"GHOST"));
    EXPECT_FALSE(find(*t, 'M', L"ODD"));
    puppet_def_t* post = find(*t, 'M', L"POST");
    ASSERT_TRUE(post);
    EXPECT_EQ(0, post->model_flag);
    ASSERT_EQ(1u, post->locater_names.size());
    // Locater names keep their case, unlike motion names.
    EXPECT_EQ("tip", text(post->locater_names[0]));
}

TEST(PuppetDefinition, MotionNamesAreUpperCasedAndDotKeysAreSettingsOnly)
{
    // "stand" and "STAND" fill one motion, one bringing the parts and the other the event. At
    // record level ".z" and ".A" name no motion, which leaves two motions in total. In "hug" the
    // one-character key "A" is passed over, so the part from "xA" stays.
    auto t = table_of(R"({"M": {"a": {"stand": [[8, "basic"]], "STAND": {".E": [[1, 0.5, 7]]},
                                      ".z": 1, ".A": [[8, "x"]], "hug": {"xA": [[8, "hug"]], "A": [[8, "no"]]}}}})");
    puppet_def_t* a = find(*t, 'M', L"A");
    ASSERT_TRUE(a);
    EXPECT_EQ(2u, a->motions.size());
    anime_inf_t* stand = motion(a, "STAND");
    // The checks are chained from left to right, so a missing link fails the assertion before the
    // lines below can follow a null pointer.
    ASSERT_TRUE(stand && stand->timing && stand->timing->parts);
    EXPECT_EQ("BASIC", text((*stand->timing->parts)[0].motion));
    EXPECT_EQ(1u, stand->events.size());
    // Inside a motion object a two-character key is chosen by its second character.
    anime_inf_t* hug = motion(a, "HUG");
    ASSERT_TRUE(hug && hug->timing->parts);
    EXPECT_EQ("HUG", text((*hug->timing->parts)[0].motion));
}

TEST(PuppetDefinition, AccessorySlotsDropTrailingEmptiesAndOneNullRemovesThem)
{
    // A slot's position is its index, so an unreadable value in the middle must hold its place
    // while trailing ones can go: [3, true, 5, null] becomes 3, 0xFFFFFFFF, 5. A bare 2 counts as
    // a list of one, and a bare -1 is an empty slot that leaves no list.
    auto t = table_of(R"({"M": {"a": {".a": [3, true, 5, null]}, "b": {".a": [4]}, "c": {".a": 2}, "d": {".a": -1}},
                          "m": {"B": {".a": null}}})");
    auto* a = find(*t, 'M', L"A");
    ASSERT_TRUE(a->accessory_locaters);
    EXPECT_EQ((std::vector<uint32_t>{3, 0xFFFFFFFF, 5}), *a->accessory_locaters);
    // The null under "m" reaches the same record as the [4] under "M" and removes its list.
    EXPECT_FALSE(find(*t, 'M', L"B")->accessory_locaters);
    EXPECT_EQ((std::vector<uint32_t>{2}), *find(*t, 'M', L"C")->accessory_locaters);
    EXPECT_FALSE(find(*t, 'M', L"D")->accessory_locaters);
}

TEST(PuppetDefinition, LocusDefaultKeepsItsStyleWhenOnlyTheEndsChange)
{
    // Entries are read in file order, so "A" is applied on top of "a". Its two numbers replace the
    // ends, while texture, mode and width stay as "a" set them.
    auto t = table_of(R"({"M": {"a": {".r": [1, 2, "blade", 2, 3.0]}, "A": {".r": [4, 7]},
                                "b": {".r": [1, 2]}, "B": {".r": [4]}, "c": {".r": [5, null]},
                                "d": {".r": [null, 6, "x"]}}})");
    auto* a = find(*t, 'M', L"A");
    ASSERT_TRUE(a->locus_default);
    EXPECT_EQ(4u, a->locus_default->end_a);
    EXPECT_EQ(7u, a->locus_default->end_b);
    EXPECT_TRUE(a->locus_default->texture.equals(wide(L"blade")));
    EXPECT_EQ(2, a->locus_default->mode);
    EXPECT_FLOAT_EQ(3.0f, a->locus_default->width);
    // One element cannot give both ends, and it removes the default that "b" had stored.
    EXPECT_FALSE(find(*t, 'M', L"B")->locus_default);
    EXPECT_FALSE(find(*t, 'M', L"C")->locus_default);
    auto* d = find(*t, 'M', L"D");
    ASSERT_TRUE(d->locus_default);
    // The ends are not treated alike: a null first end is stored as 0xFFFFFFFF, while a null
    // second end, as in "c", gives no default at all.
    EXPECT_EQ(0xFFFFFFFFu, d->locus_default->end_a);
    EXPECT_EQ(0, d->locus_default->mode);
    EXPECT_FLOAT_EQ(1.0f, d->locus_default->width);
}

TEST(PuppetDefinition, ShadowPartsAppendReadableNumbers)
{
    // The two lists differ in what they accept. Shadow parts skip the text "2", whereas locater
    // names turn the number 5 into text and skip just the empty array. The bare 4 of the second
    // spelling is appended and does not replace the list.
    auto t = table_of(R"({"M": {"a": {".s": [1, "2", 3], ".l": ["x", 5, [], "y"]}, "A": {".s": 4}}})");
    auto* a = find(*t, 'M', L"A");
    EXPECT_EQ((std::vector<int32_t>{1, 3, 4}), a->shadow_locaters);
    ASSERT_EQ(3u, a->locater_names.size());
    EXPECT_EQ("5", text(a->locater_names[1]));
}

TEST(PuppetDefinition, LeadTimeShiftsHitTimesAtTheEndOfEachMotionObject)
{
    // A positive lead time is added to the hit and damage times: lead 1, hit 1 and damage 2 give
    // 1, 2 and 3. A negative one is stored as its absolute value and shifts nothing. Without a
    // given hit time, h_time equals the lead and hd_given stays false.
    struct case_t {
        const char* motion;
        double l, h, d;
        bool hd;
    } cases[] = {
        {R"({".L": 2, ".H": 1})", 2, 3, std::numeric_limits<double>::quiet_NaN(), true},
        {R"({".L": -2, ".H": 1})", 2, 1, std::numeric_limits<double>::quiet_NaN(), true},
        {R"({".L": 1, ".H": 1, ".D": 2})", 1, 2, 3, true},
        {R"({".L": 0.5})", 0.5, 0.5, std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) {
        auto t = table_of({{"M", {{"a", {{"atk", json::parse(c.motion)}}}}}});
        anime_inf_t* m = motion(find(*t, 'M', L"A"), "ATK");
        ASSERT_TRUE(m) << c.motion;
        EXPECT_DOUBLE_EQ(c.l, m->timing->l_time) << c.motion;
        EXPECT_DOUBLE_EQ(c.h, m->timing->h_time) << c.motion;
        // NaN marks a damage time that was not given. It compares unequal even to itself, so it
        // needs its own check.
        if (std::isnan(c.d))
            EXPECT_TRUE(std::isnan(m->timing->d_time)) << c.motion;
        else
            EXPECT_DOUBLE_EQ(c.d, m->timing->d_time) << c.motion;
        EXPECT_EQ(c.hd, m->timing->hd_given) << c.motion;
    }
}

TEST(PuppetDefinition, TimingKeysTakeNumbersOnlyAndEmptyPartsKeepEarlierOnes)
{
    // A text lead time and a boolean pull are both ignored, and as nothing else is in "atk", no
    // motion is made. For "hit" the later empty list does not wipe the part, yet the pull beside
    // it is still applied.
    auto t = table_of(R"({"M": {"a": {"atk": {".L": "2", ".P": true}, "hit": {".A": [[8, "hit"]]},
                                      "HIT": {".A": [], ".P": 1.5}}}})");
    auto* a = find(*t, 'M', L"A");
    EXPECT_FALSE(motion(a, "ATK"));
    anime_inf_t* hit = motion(a, "HIT");
    ASSERT_TRUE(hit && hit->timing->parts);
    EXPECT_EQ(1u, hit->timing->parts->size());
    EXPECT_FLOAT_EQ(1.5f, hit->pull);
}

TEST(PuppetDefinition, PartsConsumeTheirValuesByFlagBits)
{
    // The first number is a set of bits that says which values follow. For example 5 is 1 + 4, so
    // 0.5 is the duration and 3 is extra_a, and 26 is 2 + 8 + 16. An empty part and one without a
    // number in front are dropped, leaving six of the eight.
    auto t = table_of(R"({"M": {"a": {"m": [[5, 0.5, 3], [2147483649, 1.0], [26, 2, 4, "walk"], [24, 0.25],
                                            [18, 3, 0.1], [], ["x"], [8]]}}})");
    anime_inf_t* m = motion(find(*t, 'M', L"A"), "M");
    ASSERT_TRUE(m && m->timing->parts);
    const part_list_t& p = *m->timing->parts;
    ASSERT_EQ(6u, p.size());
    EXPECT_EQ(5u, p[0].flags);
    EXPECT_DOUBLE_EQ(0.5, p[0].seconds());
    EXPECT_DOUBLE_EQ(3.0, p[0].extra_a);
    // A value whose bit is clear stays NaN, so it can be told from a given zero.
    EXPECT_TRUE(std::isnan(p[0].extra_b));
    // 2147483649 is 0x80000001, and the top bit is not kept.
    EXPECT_EQ(1u, p[1].flags);
    EXPECT_DOUBLE_EQ(1.0, p[1].seconds());
    // bits 1, 3, 4: repeat, then blend, then the motion (upper-cased).
    EXPECT_EQ(2u, p[2].repeat());
    EXPECT_DOUBLE_EQ(4.0, p[2].extra_b);
    EXPECT_EQ("WALK", text(p[2].motion));
    // A motion whose element is a number reads it as text; blend first, so 0.25 is the blend.
    EXPECT_DOUBLE_EQ(0.25, p[3].extra_b);
    // The blend has used up the last element, so nothing is left for the motion name.
    EXPECT_TRUE(p[3].motion.empty());
    EXPECT_EQ(3u, p[4].repeat());
    EXPECT_DOUBLE_EQ(0.1, p[4].extra_b);
    EXPECT_EQ(8u, p[5].flags);
    EXPECT_TRUE(p[5].motion.empty());
}

TEST(PuppetDefinition, EventsAreReadByTypeAndBadOnesDropped)
{
    // Eleven entries go in and seven come out. Types 3 and 9 are dropped, as are the entries whose
    // time is an array or text. The type itself is read more loosely: true counts as 0 and "4x" as
    // 4.
    auto t = table_of(R"({"M": {"a": {"m": {".E": [[3, 0.0], [9, 1.0], [true, 0.5, "se001"], [0, [1]], ["4x", 0.7, 2],
                                                   [1, 0.5, 7, 2.5], [0, 0.5, 12, 0.5], [2, 0.2, 1, 2.0, 1],
                                                   [5, 0.9], [6, 1.0, 1, "SWING", "IDLE"], [0, "0.3"]]}}}})");
    anime_inf_t* m = motion(find(*t, 'M', L"A"), "M");
    ASSERT_TRUE(m);
    // Copies the time-ordered events into a vector so they can be checked by index. The pointers
    // are borrowed from the motion, which stays alive through the table.
    std::vector<std::pair<double, const event_t*>> ev;
    for (const auto& [time, e] : m->events)
        ev.emplace_back(time, e.get());
    ASSERT_EQ(7u, ev.size());
    // Equal times keep file order: the sound, the callback, then the nameless sound.
    EXPECT_DOUBLE_EQ(0.2, ev[0].first);
    auto* smoke = dynamic_cast<const smoke_t*>(ev[0].second);
    ASSERT_TRUE(smoke);
    EXPECT_EQ(1u, smoke->locater);
    EXPECT_TRUE(smoke->variant);
    auto* sound = dynamic_cast<const sound_t*>(ev[1].second);
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->name.equals(wide(L"se001")));
    auto* cb = dynamic_cast<const callback_t*>(ev[2].second);
    ASSERT_TRUE(cb);
    EXPECT_EQ(7u, cb->id);
    EXPECT_DOUBLE_EQ(2.5, cb->value);
    auto* unnamed = dynamic_cast<const sound_t*>(ev[3].second);
    ASSERT_TRUE(unnamed);
    EXPECT_TRUE(unnamed->name.empty()); // text elements only
    // The 12 gives no name but still takes up its place, so 0.5 is read as the volume.
    EXPECT_FLOAT_EQ(0.5f, unnamed->volume);
    auto* show = dynamic_cast<const show_accessory_t*>(ev[4].second);
    ASSERT_TRUE(show);
    EXPECT_EQ(2u, show->accessory);
    // The entry stops after the accessory index, so the scale keeps its default of 1.
    EXPECT_FLOAT_EQ(1.0f, show->scale[2]);
    EXPECT_TRUE(dynamic_cast<const hide_accessory_t*>(ev[5].second));
    auto* anime = dynamic_cast<const anime_accessory_t*>(ev[6].second);
    ASSERT_TRUE(anime);
    EXPECT_EQ("SWING", text(anime->animation));
    EXPECT_EQ("IDLE", text(anime->next_animation));
}

TEST(PuppetDefinition, BeginLocusFillsItsParametersWithDefaults)
{
    // The first event gives nothing beyond its locus and shows the defaults; the second spells out
    // the parameters.
    auto t = table_of(R"({"M": {"a": {"m": {".E": [[7, 0.0, 2], [7, 0.1, 1, 2.0, 1056816, 0.5, 3, 0.25, 4, 0.75, 2.0,
                                                   0, "trail", 6, 1.5]]}}}})");
    anime_inf_t* m = motion(find(*t, 'M', L"A"), "M");
    ASSERT_TRUE(m);
    ASSERT_EQ(2u, m->events.size());
    auto* first = dynamic_cast<const begin_locus_t*>(m->events.begin()->second.get());
    ASSERT_TRUE(first && first->param);
    EXPECT_EQ(2u, first->locus);
    EXPECT_EQ(0xFFFFFFFFu, first->param->colour);
    EXPECT_EQ(60u, first->param->sample_rate);
    EXPECT_EQ(std::numeric_limits<double>::max(), first->param->life);
    // Mode and width stay unset when absent, which keeps them distinct from a given 0.
    EXPECT_FALSE(first->param->mode);
    EXPECT_FALSE(first->param->width);
    auto* second = dynamic_cast<const begin_locus_t*>(std::next(m->events.begin())->second.get());
    ASSERT_TRUE(second && second->param);
    const locus_param_t& p = *second->param;
    // The colour 1056816 is 0x102030 and fills the low 24 bits; the opacity goes in the top byte.
    EXPECT_EQ(0x80102030u, p.colour); // 0.5 x 255 + 0.5 = 128
    EXPECT_EQ(3u, p.fade_easing);
    EXPECT_DOUBLE_EQ(0.25, p.fade_time);
    EXPECT_FLOAT_EQ(2.0f, p.end_scale);
    EXPECT_EQ(1u, p.sample_rate); // 0 becomes 1
    EXPECT_TRUE(p.texture.equals(wide(L"trail")));
    ASSERT_TRUE(p.mode);
    EXPECT_EQ(2, *p.mode); // 6 & 3
    ASSERT_TRUE(p.width);
    EXPECT_FLOAT_EQ(1.5f, *p.width);
}

TEST(PuppetDefinition, FacesKeepTheirIndicesWhenEntriesAreBad)
{
    // The first string becomes the text of the whole set, and the seven values after it become
    // entries 0 to 6.
    auto t = table_of(R"({"M": {"a": {".f": ["face", "smile", ["only"], null,
                                              [["a", "b"], [[0.25, 0, 0, 1], [0.0, 1], [-1, 1]]],
                                              ["a", [[0.0, 1]]], 12, {}]}}})");
    auto* a = find(*t, 'M', L"A");
    ASSERT_TRUE(a->faces);
    EXPECT_EQ("face", text(a->faces->text));
    const auto& e = a->faces->entries;
    // Bad values still take up an entry, because faces are addressed by index and dropping one
    // would shift those behind it.
    ASSERT_EQ(7u, e.size());
    EXPECT_TRUE(e[0].is_text);
    EXPECT_TRUE(e[0].text.equals(wide(L"smile")));
    EXPECT_FALSE(e[1].is_text || e[1].face);
    EXPECT_FALSE(e[2].is_text || e[2].face);
    ASSERT_TRUE(e[3].face);
    EXPECT_EQ(2u, e[3].face->textures.size());
    // A frame row is a duration followed by texture indices, one frame for each index. [0.25, 0,
    // 0, 1] gives three frames, and the rows timed 0.0 and -1 add none.
    ASSERT_EQ(3u, e[3].face->frames.size());
    EXPECT_DOUBLE_EQ(0.25, e[3].face->frames[2].seconds);
    EXPECT_EQ(1, e[3].face->frames[2].index);
    EXPECT_FALSE(e[4].face);
    EXPECT_TRUE(e[5].is_text);
    EXPECT_TRUE(e[5].text.equals(wide(L"12")));
    EXPECT_FALSE(e[6].is_text || e[6].face);
    // A value that is not a non-empty array keeps the faces.
    auto t2 = table_of(R"({"M": {"a": {".f": ["x", "y"]}, "A": {".f": []}}})");
    EXPECT_TRUE(find(*t2, 'M', L"A")->faces);
}

TEST(PuppetDefinition, LookupIsExactAndAddsEmptyRecords)
{
    auto t = table_of(R"({"M": {"hero": {"stand": [[8, "stand"]]}, "": {"basic": [[8, "basic"]]}}})");
    EXPECT_TRUE(find(*t, 'M', L"HERO"));
    // Reading upper-cased "hero", but the lookup does not, so this call adds a second, empty
    // record beside HERO. Callers have to pass the upper-case name to reach what was read.
    puppet_def_t& lower = definition_for(*t, 'M', wide(L"hero"));
    EXPECT_TRUE(lower.motions.empty());
    EXPECT_EQ(&lower, find(*t, 'M', L"hero"));
    // The empty name is the kind's default definition.
    puppet_def_t* fallback = find_definition(*t, 'M', tovel::puppet::wstring_t());
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(motion(fallback, "BASIC"));
    definition_for(*t, 'Q', wide(L"X"));
    // Asking for a record of an unknown kind also creates the kind.
    EXPECT_EQ(1u, t->kinds.count('Q'));
}

TEST(PuppetDefinition, UpperCaseTouchesAsciiLettersOnly)
{
    EXPECT_EQ("WALK_03", text(upper_ascii(u8("walk_03"))));
    // The bytes of a non-ASCII character must pass through untouched, or the UTF-8 text would be
    // damaged.
    EXPECT_EQ("\xC3\xA9T\xC3\xA9", text(upper_ascii(u8("\xC3\xA9t\xC3\xA9"))));
    EXPECT_TRUE(upper_ascii(wide(L"\u00e9clair")).equals(wide(L"\u00e9CLAIR")));
}
