// The program's FLD tables of units, skills, passives, conditions, levels and growth.
#include "data/info_records.h"

namespace tovel::tables {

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

} // namespace tovel::tables

namespace tovel::data {

void reset_fld_tables()
{
    fld_base_t::for_each_table([](fld_base_t& t) {
        if (&t != &tables::btRaceNo)
            t.reset();
    });
}

} // namespace tovel::data
