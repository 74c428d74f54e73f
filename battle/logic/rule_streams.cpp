/*
 * Makes each draw as a load, an advance and a store on a local copy of the engine. A caller that
 * draws on its own copy must store it back, or the next draw repeats the same numbers.
 */
#include "battle/logic/rule_streams.h"

#include "data/dungeon_record.h"

namespace tovel::battle::logic {

xorshift32_t load_rule_engine(rule_stream stream)
{
    return xorshift32_t{data::dungeon_record().edit().streams[size_t(stream)]};
}

void store_rule_engine(rule_stream stream, const xorshift32_t& engine)
{
    data::dungeon_record().edit().streams[size_t(stream)] = engine.s;
}

double rule_canonical(rule_stream stream)
{
    xorshift32_t engine = load_rule_engine(stream);
    const double u = xorshift32_canonical(engine);
    store_rule_engine(stream, engine);
    return u;
}

int rule_uniform_int(rule_stream stream, int min, int max)
{
    xorshift32_t engine = load_rule_engine(stream);
    const int v = uniform_int_xorshift32(engine, min, max);
    store_rule_engine(stream, engine);
    return v;
}

bool rule_roll_pair(rule_stream first, double p, bool use_second)
{
    // The partner is simply the next index: attack_hit (6) becomes 7. Pass only the first stream
    // of a pair.
    const rule_stream s = use_second ? rule_stream(uint8_t(first) + 1) : first;
    xorshift32_t engine = load_rule_engine(s);
    const bool hit = bernoulli_xorshift32(engine, p);
    store_rule_engine(s, engine);
    return hit;
}

} // namespace tovel::battle::logic
