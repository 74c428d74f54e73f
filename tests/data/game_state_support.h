// Fixture of the game-state tests: a scratch data folder with small FLD tables and text tables,
// and a full reset of the game data around every test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "data/btText.h"
#include "data/dungeon_record.h"
#include "data/file_loading.h"
#include "data/game_data_chunk.h"
#include "data/info_records.h"
#include "data/script_hooks.h"
#include "foundation/tlib/value_encoder.h"
#include "tests/data/data_test_support.h"

namespace data_test {

// The bytes of a btConfig holding only the given entries (others missing); integers and floats
// apart.
inline bytes_t config_bytes(const std::map<int, int32_t>& ints, const std::map<int, float>& floats)
{
    int last = -1;
    for (const auto& [i, v] : ints)
        last = std::max(last, i);
    for (const auto& [i, v] : floats)
        last = std::max(last, i);
    encoder_t root = encoder_create_array(true);
    for (int i = 0; i <= last; ++i) {
        if (auto it = ints.find(i); it != ints.end())
            pack_int(root, it->second);
        else if (auto f = floats.find(i); f != floats.end())
            pack_float(root, f->second);
        else
            pack_put_null(root);
    }
    return encoder_finish(root);
}

inline tovel::info::unitinf_t unit_record(int32_t id, int32_t kind)
{
    tovel::info::unitinf_t u{};
    u.id = id;
    u.kind = kind;
    return u;
}

// A plain item record: stack limit, identified by default.
inline tovel::info::unitinf_t plain_item(int32_t id, int32_t stack, uint8_t item_flags = 0x01)
{
    tovel::info::unitinf_t u = unit_record(id, 6);
    u.item.stack_limit = stack;
    u.item.stack_init = 1;
    u.item_flags = item_flags;
    return u;
}

inline tovel::info::unitinf_t equipment(int32_t id, int32_t kind, uint8_t item_flags = 0x01)
{
    tovel::info::unitinf_t u = unit_record(id, kind);
    u.item_flags = item_flags;
    return u;
}

inline tovel::info::passiveinf_t passive(int32_t id, int32_t kind, float value = 0.0f, int32_t level = 0)
{
    tovel::info::passiveinf_t p{};
    p.id = id;
    p.kind = kind;
    p.value = value;
    p.level = level;
    return p;
}

class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = marovel::test::scratch_folder(scratch_name());
        tovel::data::set_data_folder(folder);
        tovel::data::set_dungeon_clock([] { return 0.0; });
        tovel::data::reset_storage_settings();
        tovel::data::reset_game_data();
    }
    void TearDown() override
    {
        tovel::data::reset_game_data();
        tovel::data::set_dungeon_clock(nullptr);
        tovel::data::reset_data_folder();
    }
    virtual std::wstring scratch_name() const { return L"state"; }

    template <typename T>
    void write_table(const wchar_t* name, const std::vector<T>& recs)
    {
        bytes_t b;
        for (const T& r : recs)
            put_record(b, r);
        write_file(folder + L"\\" + name + L".dat", fld1(b, sizeof(T), int32_t(recs.size())));
        tovel::data::reset_game_data();
    }

    // A text table: category -> id -> texts (one text: a plain text member; more: an array).
    using texts_t = std::map<int, std::map<int, std::vector<std::string>>>;
    void write_texts(const wchar_t* name, const texts_t& texts)
    {
        encoder_t root = encoder_create_object(true);
        for (const auto& [category, members] : texts) {
            encoder_put_key(root, std::to_string(category).c_str());
            encoder_t group = pack_begin_object(root);
            for (const auto& [id, list] : members) {
                encoder_put_key(group, std::to_string(id).c_str());
                if (list.size() == 1) {
                    encoder_put_string(group, list[0].c_str());
                } else {
                    encoder_t a = pack_begin_array(group);
                    for (const std::string& t : list)
                        encoder_put_string(a, t.c_str());
                    pack_end_array(a);
                }
            }
            pack_end_object(group);
        }
        write_file(folder + L"\\" + name + L".dat", encoder_finish(root));
        tovel::data::reset_game_data();
    }

    // A btConfig holding only the given entries (others missing); integers and floats apart.
    void write_config(const std::map<int, int32_t>& ints, const std::map<int, float>& floats = {})
    {
        write_file(folder + L"\\btConfig.dat", config_bytes(ints, floats));
        tovel::data::reset_game_data();
    }

    // Two youriki ranks for the companion: rank 1 needs youriki 30 and costs 100, rank 2 needs
    // 80 and costs 250. Its btMaster record opens rank-gated skills up to rank 5, so the table's
    // two ranks are the limit.
    void write_two_youriki_ranks(int32_t valet)
    {
        write_config({{200, 2}, {201, 30}, {203, 80}, {202, 100}, {204, 250}});
        tovel::info::masterinf_t m{};
        m.id = valet;
        m.entries[0] = {0x22000001, 0x7FFF, 5, 1.0f};
        write_table<tovel::info::masterinf_t>(L"btMaster", {m});
    }

    std::wstring folder;
};

} // namespace data_test
