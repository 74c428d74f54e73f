#include "battle/logic/message_effect.h"

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/unit/names.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "data/item.h"
#include "data/item_names.h"
#include "foundation/platform/clock.h"

namespace tovel::battle::logic {

namespace {

constexpr double name_lifetime = 30.0;

std::function<double()>& clock_source()
{
    static std::function<double()> clock;
    return clock;
}

double now()
{
    const auto& clock = clock_source();
    return clock ? clock() : GetClockSeconds();
}

uint32_t id_class(int32_t id)
{
    return uint32_t(id) >> 24;
}

bool user_matches(const remembered_name_t& e, const unit::unit_t& user)
{
    if (id_class(e.user_key) == 0)
        return user.data && e.user_key == user.data->id;
    if (id_class(e.user_key) == 32)
        return e.user_key == user.serial;
    return false;
}

// The data names items by class 0x21 and skills by class 0x22, and the menus remember what they
// chose under its data id; the classes 2 to 8 (items) and 16 (skills) are taken as well.
constexpr uint32_t data_item_class = 0x21;
constexpr uint32_t data_skill_class = 0x22;

// An item is matched against what the action uses, a skill against the message's own record;
// any other class names nothing.
bool use_matches(const remembered_name_t& e, const action_context_t& context, const info::skillinf_t& record)
{
    const uint32_t c = id_class(e.use_key);
    if ((c >= 2 && c <= 8) || c == data_item_class)
        return e.use_key == context.subject_id;
    if (c == 16 || c == data_skill_class)
        return e.use_key == record.id;
    return false;
}

template <int N>
void push(act::action_t& order, tovel::shared_wstring& text)
{
    if constexpr (N == 0)
        order.suborders.push_back(std::make_unique<act::show_log_t<0>>(0, std::move(text), std::weak_ptr<void>()));
    else if constexpr (N == 1 || N == 2)
        order.suborders.push_back(std::make_unique<act::show_log_t<N>>(std::move(text), std::weak_ptr<void>()));
    else
        act::push_show_log<N>(order, text);
}

// The log kinds 0 to 8; any other selector writes kind 5.
void push_by_selector(act::action_t& order, int32_t selector, tovel::shared_wstring& text)
{
    switch (selector) {
    case 0:
        push<0>(order, text);
        break;
    case 1:
        push<1>(order, text);
        break;
    case 2:
        push<2>(order, text);
        break;
    case 3:
        push<3>(order, text);
        break;
    case 4:
        push<4>(order, text);
        break;
    case 6:
        push<6>(order, text);
        break;
    case 7:
        push<7>(order, text);
        break;
    case 8:
        push<8>(order, text);
        break;
    default:
        push<5>(order, text);
        break;
    }
}

} // namespace

std::multimap<double, remembered_name_t>& remembered_names()
{
    static std::multimap<double, remembered_name_t> names;
    return names;
}

void set_message_clock(std::function<double()> clock)
{
    clock_source() = std::move(clock);
}

void remember_item_name(int32_t user_key, int32_t use_key, const data::item_t& entry)
{
    if (!entry.info)
        return;
    remembered_name_t e;
    e.time = now();
    e.user_key = user_key;
    e.use_key = use_key;
    e.name = data::compose_text(entry, 0, 5, 10, 3, 8, true, true, false);
    const double time = e.time;
    notice_queue_insert(time, std::move(e));
}

void notice_queue_insert(double time, remembered_name_t element)
{
    // A multimap places an element after those of an equal time: names chosen in one instant are
    // taken out in the order they were chosen.
    remembered_names().emplace(time, std::move(element));
}

bool message_t::compute(snapshot_list_t&)
{
    const int32_t text_id = effect->message_text_id();
    if (text_id == 0)
        return true;
    data::battle_message_t m = data::expand_text_tags(uint32_t(text_id), 0);
    const double limit = now() - name_lifetime;
    unit::unit_t* acting = user ? user->unit : nullptr;
    auto& names = remembered_names();
    for (auto it = names.begin(); it != names.end();) {
        const remembered_name_t& e = it->second;
        if (acting && user_matches(e, *acting) && use_matches(e, *data, *effect)) {
            data::replace_text_tag(m, e.tag, e.name.empty() ? L"" : e.name.c_str(), e.colour.c_str());
            it = names.erase(it);
        } else if (e.time <= limit) {
            it = names.erase(it);
        } else {
            ++it;
        }
    }
    if (acting)
        unit::tagged_name(m, *acting);
    tovel::shared_wstring text = make_shared_wstring(m.text);
    push_by_selector(*order, effect->message_selector(), text);
    return true;
}

} // namespace tovel::battle::logic
