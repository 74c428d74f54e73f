// The camp's script function: _DAT_Camp(kind, argument) opens a camp facility.
//   1 the camp, 2 a shop (an id or a table of ids), 3 the refinery, 4 the storage, 5 the delivery
//   counter, 6 a trade shop (ids as for 2), 7 the barn (an optional background name), 8 the
//   workshop (the tool and summoning commands).
// Answers whether the camp started; an unknown kind starts nothing and is logged once.
#include <lua.hpp>

#include <set>
#include <vector>

#include "camp/core/bind_camp.h"
#include "camp/core/facility.h"
#include "camp/core/system.h"
#include "foundation/log/debug_log.h"
#include "script/bind/binding_package.h"
#include "script/engine_functions.h"

namespace tovel::camp {

void install_camp_bindings();

namespace {

// The ids of a number or of the numbers of an array table, in order.
std::vector<std::int32_t> read_ids(lua_State* L, int index)
{
    std::vector<std::int32_t> ids;
    if (lua_isnumber(L, index)) {
        ids.push_back(std::int32_t(std::int64_t(lua_tonumber(L, index))));
    } else if (lua_istable(L, index)) {
        const int n = int(lua_objlen(L, index));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, index, i);
            if (lua_isnumber(L, -1))
                ids.push_back(std::int32_t(std::int64_t(lua_tonumber(L, -1))));
            lua_pop(L, 1);
        }
    }
    return ids;
}

std::shared_ptr<shop_t> make_shop(std::int32_t mode, const std::vector<std::int32_t>& ids)
{
    auto shop = std::make_shared<shop_t>(mode);
    shop_stock_t stock = build_shop_stock(ids, mode);
    shop->stock = std::move(stock.stock);
    shop->expansion_limit = stock.expansion_limit;
    shop->expansion_record = std::move(stock.expansion_record);
    return shop;
}

int bind__DAT_Camp(lua_State* L)
{
    if (lua_gettop(L) >= 2)
        CheckScriptArgs(L, "_DAT_Camp", {ScriptArg::Number, ScriptArg::Value});
    else
        CheckScriptArgs(L, "_DAT_Camp", {ScriptArg::Number});
    const std::int32_t kind = std::int32_t(lua_tonumber(L, 1));
    bool started = false;
    switch (kind) {
    case 1: started = run_with_io(make_camp(0)); break;
    case 2: started = run_with_io(make_shop(0, read_ids(L, 2))); break;
    case 6: started = run_with_io(make_shop(2, read_ids(L, 2))); break;
    case 3: started = run_with_io(std::make_shared<refinery_t>()); break;
    case 4: started = run_with_io(std::make_shared<storage_t>()); break;
    case 5: started = run_with_io(std::make_shared<delivery_t>()); break;
    case 8: started = run_with_io(std::make_shared<workshop_t>()); break;
    case 7: {
        std::wstring name;
        if (lua_type(L, 2) == LUA_TSTRING) {
            const char* text = lua_tostring(L, 2);
            for (const char* p = text; p && *p; ++p)
                name.push_back(wchar_t(static_cast<unsigned char>(*p)));
        }
        started = run_barn(name.empty() ? nullptr : name.c_str());
        break;
    }
    default: {
        static std::set<std::int32_t> reported;
        if (reported.insert(kind).second)
            debug_printf("_DAT_Camp: unknown facility kind %d", int(kind));
        break;
    }
    }
    lua_pushboolean(L, started ? 1 : 0);
    return 1;
}

const ScriptFunction kCampFunctions[] = {
    {"_DAT_Camp", bind__DAT_Camp},
};
static_assert(sizeof(kCampFunctions) / sizeof(kCampFunctions[0]) == 1);

} // namespace

void open_camp_bindings(lua_State* L) { RegisterBindingFunctions(L, kCampFunctions); }

void install_camp_bindings() { AddScriptFunctionRegistrar(open_camp_bindings); }

} // namespace tovel::camp
