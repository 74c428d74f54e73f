// The battle texts the camp shows: labels, captions, help and notices by (table, id), where list
// text index 1 is a description, 3 a refusal notice and 5 the title of a help balloon. A missing
// text reads as empty. Also the ids of the commands the facilities list.
#pragma once

#include <cstdint>
#include <string>

namespace tovel::camp {

std::wstring camp_text(std::int32_t id, std::uint32_t index = 0, std::uint32_t table = 0);

// Text ids of the command rows (battle text table 0).
enum command_id : std::int32_t {
    cmd_belongings = 34,
    cmd_belongings_shop = 35,
    cmd_underfoot = 36,
    cmd_skills = 37,
    cmd_valet_skills = 38,
    cmd_load = 40,
    cmd_save = 41,
    cmd_title = 42,
    cmd_back = 43,
    cmd_refine = 44,
    cmd_stock = 45,
    cmd_buy_list = 46,
    cmd_entrust = 47,
    cmd_withdraw = 48,
    cmd_delivery = 49,
    cmd_shortcuts = 50,
    cmd_trade_stock = 53,
    cmd_buildup = 54,
    cmd_youkon = 56,
    cmd_reposition = 60,
    cmd_youriki = 61,
    cmd_config = 69,
    cmd_records = 75,
    cmd_appraise_tool = 92,
    cmd_summon = 93,
    cmd_transfer_tool = 94,
};

} // namespace tovel::camp
