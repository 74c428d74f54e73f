// The program's FLD tables of units, skills, passives, conditions, levels and growth.
#include "data/info_records.h"

namespace tovel::tables {

// Defines the global table objects, each constructed with the wide-string form of its own variable
// name, and a reset that reaches them through their common base fld_base_t instead of naming them
// one by one.
unit_table_t btUnit(L"btUnit");
raceno_table_t btRaceNo(L"btRaceNo");
expansion_table_t btExpansion(L"btExpansion");
skill_table_t btSkill(L"btSkill");
passive_table_t btPassive(L"btPassive");
condition_table_t btCondition(L"btCondition");
remover_table_t btRemover(L"btRemover");
deviltry_table_t btDeviltry(L"btDeviltry");
level_table_t btLevel(L"btLevel");
grow_table_t btGrow(L"btGrow");
master_table_t btMaster(L"btMaster");
floor_table_t btFloorMarovel(L"btFloorMarovel");
difficulty_table_t btDifficulty(L"btDifficulty");
// The nine drop tables share one type, so a change to drop_table_t affects them all.
drop_table_t btDropped(L"btDropped");
drop_table_t btDroppedkaeraz1(L"btDroppedkaeraz1");
drop_table_t btDroppedkaeraz2(L"btDroppedkaeraz2");
drop_table_t btDroppedkodoku1(L"btDroppedkodoku1");
drop_table_t btDroppednormal(L"btDroppednormal");
drop_table_t btDroppedeasy(L"btDroppedeasy");
drop_table_t btDroppedveryeasy(L"btDroppedveryeasy");
drop_table_t btDroppedhard(L"btDroppedhard");
drop_table_t btDroppednightmare(L"btDroppednightmare");
shop_table_t btShop(L"btShop");
exchange_table_t btExchange(L"btExchange");
capture_table_t btCapture(L"btCapture");
relation_table_t btRelation(L"btRelation");

} // namespace tovel::tables

namespace tovel::data {

void reset_fld_tables()
{
    fld_base_t::for_each_table([](fld_base_t& t) {
        // Compares addresses, not names or types: exactly this one object is skipped, so btRaceNo
        // keeps its state across a reset while every other visited table is reset.
        if (&t != &tables::btRaceNo)
            t.reset();
    });
}

} // namespace tovel::data
