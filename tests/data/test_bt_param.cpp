// btParam: objects by decimal id, numbers by member name and index, weighted deliverable lists.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "data/bt_param.h"
#include "tests/data/game_state_support.h"

using namespace data_test;
using namespace tovel::data;

namespace {

// Each test starts from a fresh btParam.dat holding the objects 77 and 78 and one non-numeric key,
// and reads it through find_bt_param. The parsed table outlives a single lookup, so
// release_bt_param runs on both sides of a test and no test answers from the table of another.
class BtParam : public GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"btparam"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        encoder_t root = encoder_create_object(true);
        encoder_put_key(root, "77");
        {
            encoder_t o = pack_begin_object(root);
            encoder_put_key(o, "deliverable");
            encoder_t d = pack_begin_array(o);
            {
                // In a deliverable object the key is the weight and the value is the id, or an
                // array of ids. Here "2" gives id 100 a weight of 2.0.
                encoder_t first = pack_begin_object(d);
                encoder_put_key(first, "2");
                pack_int(first, 100);
                encoder_put_key(first, "1");
                // One key with two ids: both get weight 1 when the list is taken whole, and 0.5
                // when the weight is split.
                encoder_t ids = pack_begin_array(first);
                pack_int(ids, 200);
                pack_int(ids, 300);
                pack_end_array(ids);
                encoder_put_key(first, "0");
                pack_int(first, 400);
                encoder_put_key(first, "-1");
                pack_int(first, 500);
                // The weight 3 is valid and only the id is 0, so neither an entry nor the 3 may
                // show up in the total.
                encoder_put_key(first, "3");
                pack_int(first, 0);
                // A number with trailing text must be rejected as a whole, not read as 1.5.
                encoder_put_key(first, "1.5x");
                pack_int(first, 600);
                encoder_put_key(first, "abc");
                pack_int(first, 700);
                encoder_put_key(first, "0.5");
                pack_int(first, 800);
                pack_end_object(first);
            }
            // A plain number between the two objects makes index 1 point at something that is no
            // deliverable object.
            pack_int(d, 7);
            {
                encoder_t third = pack_begin_object(d);
                encoder_put_key(third, "5");
                pack_int(third, 900);
                pack_end_object(third);
            }
            pack_end_array(d);
            encoder_put_key(o, "count");
            encoder_t c = pack_begin_array(o);
            pack_int(c, 1);
            pack_int(c, 2);
            pack_end_array(c);
            encoder_put_key(o, "names");
            encoder_t n = pack_begin_array(o);
            encoder_put_string(n, "a");
            encoder_put_string(n, "b");
            pack_end_array(n);
            encoder_put_key(o, "rate");
            pack_float(o, 0.5f);
            pack_end_object(o);
        }
        // "10" stored before "2": the file's order, which the key texts' order reverses.
        encoder_put_key(root, "78");
        {
            encoder_t o = pack_begin_object(root);
            encoder_put_key(o, "deliverable");
            encoder_t d = pack_begin_array(o);
            encoder_t only = pack_begin_object(d);
            encoder_put_key(only, "10");
            pack_int(only, 11);
            encoder_put_key(only, "2");
            pack_int(only, 22);
            pack_end_object(only);
            pack_end_array(d);
            pack_end_object(o);
        }
        // If this key were turned into a number carelessly it could land on id 0, which a later
        // test looks up.
        encoder_put_key(root, "x12");
        encoder_t odd = pack_begin_object(root);
        pack_end_object(odd);
        // Write first, release second: the next lookup then parses these bytes.
        write_file(folder + L"\\btParam.dat", encoder_finish(root));
        release_bt_param();
    }
    void TearDown() override
    {
        release_bt_param();
        GameStateTest::TearDown();
    }
    // Keeps the list's order, which the map in weights() loses by sorting on the id.
    static std::vector<int32_t> ids(const weighted_id_list_t& list)
    {
        std::vector<int32_t> out;
        for (const weighted_id_t& e : list.entries)
            out.push_back(e.id);
        return out;
    }
    // id -> weight; the list's entries must not repeat an id here.
    static std::map<int32_t, double> weights(const weighted_id_list_t& list)
    {
        std::map<int32_t, double> out;
        // Weights of a repeated id would be summed: two entries of 1.0 would look like one of 2.0.
        // The test of the whole list therefore checks the entry count as well.
        for (const weighted_id_t& e : list.entries)
            out[e.id] += e.weight;
        return out;
    }
};

} // namespace

TEST_F(BtParam, NumbersByNameAndIndex)
{
    const packed_value_t& p = find_bt_param(77);
    // 0.5 is exact in float and double, so plain equality holds after the widening.
    EXPECT_EQ(param_number(p, "rate", -1.0), 0.5);
    EXPECT_EQ(param_number(p, "missing", -1.0), -1.0);
    EXPECT_EQ(param_number_at(p, "count", -1.0, 0), 1.0);
    EXPECT_EQ(param_number_at(p, "count", -1.0, 3), 2.0) << "past the end: the last element";
    EXPECT_EQ(param_number_at(p, "names", -1.0, 0), -1.0) << "texts are no numbers";
    // Index 5 falls back to the last element, "b", which is still a text, so the default is
    // returned.
    EXPECT_EQ(param_number_at(p, "names", -1.0, 5), -1.0);
}

TEST_F(BtParam, UnknownIdsAndBadFilesGiveTheEmptyObject)
{
    // An unknown id yields a usable empty object, so callers can pass the result straight on
    // without a check.
    const packed_value_t& none = find_bt_param(12345);
    EXPECT_TRUE(none.is_object());
    EXPECT_EQ(param_number(none, "rate", 3.0), 3.0);
    EXPECT_TRUE(deliverable_list(none, 0, false).entries.empty());
    EXPECT_TRUE(deliverable_list(find_bt_param(0), 0, false).entries.empty()) << "a non-numeric key is no id";

    // The bytes replace the valid file, and the release makes the next lookup read them. Id 77 is
    // then gone and its rate falls back to 3.0.
    write_file(folder + L"\\btParam.dat", bytes_t{0x51, 0x52, 0x53});
    release_bt_param();
    EXPECT_EQ(param_number(find_bt_param(77), "rate", 3.0), 3.0);
}

TEST_F(BtParam, DeliverablesWeighByKeyAndSplitArrays)
{
    const packed_value_t& p = find_bt_param(77);
    weighted_id_list_t whole = deliverable_list(p, 0, false);
    EXPECT_EQ(whole.entries.size(), 4u)
        << "keys 0 and -1 weigh nothing, malformed keys are skipped and an id of 0 is skipped";
    // 2.0 for id 100, 1.0 each for 200 and 300, and 0.5 for 800.
    EXPECT_EQ(whole.total, 4.5);
    EXPECT_EQ(weights(whole), (std::map<int32_t, double>{{100, 2.0}, {200, 1.0}, {300, 1.0}, {800, 0.5}}));
    // The entries come in the order the file stores them, so a draw over them is the same in
    // every run and follows the data's author.
    EXPECT_EQ(ids(whole), (std::vector<int32_t>{100, 200, 300, 800}));
    EXPECT_EQ(ids(deliverable_list(find_bt_param(78), 0, false)), (std::vector<int32_t>{11, 22}))
        << "\"10\" is stored before \"2\"";

    // With the last argument true, the key's weight is shared by the array's ids: 1 / 2 = 0.5
    // each. The total drops from 4.5 to 3.5, because the array now counts once instead of once per
    // id.
    weighted_id_list_t split = deliverable_list(p, 0, true);
    EXPECT_EQ(split.total, 3.5);
    EXPECT_EQ(weights(split), (std::map<int32_t, double>{{100, 2.0}, {200, 0.5}, {300, 0.5}, {800, 0.5}}));

    EXPECT_EQ(weights(deliverable_list(p, 1, false)), (std::map<int32_t, double>{{900, 5.0}}))
        << "index 1 is a number: the next object is taken";
    EXPECT_EQ(weights(deliverable_list(p, 5, false)), (std::map<int32_t, double>{{900, 5.0}}))
        << "past the end: the last object";
}
