// The facilities a camp is opened for: the camp itself, a shop, the refinery, the storage, the
// delivery counter, the barn, the workshop and a single shortcut. A facility decides the viewers beside the
// menus, which menu opens first, the command rows of the first (command) menu and what the script
// learns when the camp ends: the facilities that report back write the script variable "Result"
// from their destructor, which runs when the camp system releases them.
//
// Also here: the shop's catalogue builder. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "camp_io/io.h"
#include "data/item.h"
#include "foundation/strings/shared_string.h"

namespace tovel::camp {

class system_t;
class status_viewer_t;
class money_viewer_t;
class balloon_viewer_t;

class facilitator_t {
public:
    virtual ~facilitator_t() = default;
    virtual std::shared_ptr<status_viewer_t> make_status_viewer(system_t& system);
    virtual std::shared_ptr<money_viewer_t> make_money_viewer(system_t& system);
    virtual std::shared_ptr<balloon_viewer_t> make_balloon_viewer(system_t& system);
    // Opens the first menu.
    virtual void start(system_t& system) = 0;
    virtual bool is_plain_facility() const { return true; }

    // Read by the system when it adopts the process that ran before it.
    std::uint8_t skip_script = 0;
    std::uint8_t step_battle = 0;
};

// What the command menu asks a facility for its rows.
struct command_request_t {
    io_t* io = nullptr;
    bool party_of_two = false;
    std::function<void(std::int32_t text_id, bool enabled, std::uint32_t colour)> add;
};

constexpr std::uint32_t row_white = 0xFFFFFFFFu;
constexpr std::uint32_t row_yellow = 0xFFFFFF00u;
constexpr std::uint32_t row_grey = 0xFF808080u;

struct underfoot_lists_t {
    std::vector<data::item_t> items;
    std::vector<floor_object_t> objects;
};

class command_facilitator_t : public virtual facilitator_t {
public:
    std::shared_ptr<status_viewer_t> make_status_viewer(system_t& system) override;
    // Opens the command menu with an empty path; "se003" when none comes up.
    void start(system_t& system) override;
    virtual void add_commands(const command_request_t& request) = 0;
    virtual underfoot_lists_t* underfoot() { return nullptr; }
    virtual void clear_underfoot() {}
};

// The viewer bases: each supplies the money viewer of its facilities.
class static_youkon_facilitator_t : public virtual facilitator_t {
public:
    std::shared_ptr<money_viewer_t> make_money_viewer(system_t& system) override;
};
class dynamic_money_facilitator_t : public virtual facilitator_t {
public:
    std::shared_ptr<money_viewer_t> make_money_viewer(system_t& system) override;
    std::int32_t currency = 0;
};
class static_money_facilitator_t : public virtual facilitator_t {
public:
    std::shared_ptr<money_viewer_t> make_money_viewer(system_t& system) override;
};
class dynamic_youkon_facilitator_t : public virtual facilitator_t {
public:
    std::shared_ptr<money_viewer_t> make_money_viewer(system_t& system) override;
};

class has_bg_name_t {
public:
    explicit has_bg_name_t(const wchar_t* name) : background(name ? make_shared_wstring(name) : shared_wstring{}) {}
    shared_wstring background;
};

// The camp. Result (only when made by the script, flag 0): 0 closed, 1 save, 2 load, 3 leave.
class camp_t : public std::enable_shared_from_this<camp_t>,
               public static_youkon_facilitator_t,
               public command_facilitator_t {
public:
    ~camp_t() override;
    bool is_plain_facility() const override { return false; }
    void add_commands(const command_request_t& request) override;
    underfoot_lists_t* underfoot() override;
    void clear_underfoot() override { lists.items.clear(), lists.objects.clear(); }

    std::int32_t result = 0;
    underfoot_lists_t lists;
};
std::shared_ptr<camp_t> make_camp(std::int32_t flag);

// Result: sold x 2 + bought.
class shop_t : public dynamic_money_facilitator_t, public command_facilitator_t {
public:
    explicit shop_t(std::int32_t mode);
    ~shop_t() override;
    void add_commands(const command_request_t& request) override;

    std::int32_t mode = 0; // 0 money, 1 a currency item, 2 a script counter
    std::uint8_t bought = 0;
    std::uint8_t sold = 0;
    std::vector<const info::unitinf_t*> stock;
    std::int32_t expansion_limit = 0;
    std::shared_ptr<info::unitinf_t> expansion_record;
};

// Result: 1 when something was refined.
class refinery_t : public dynamic_money_facilitator_t, public command_facilitator_t {
public:
    refinery_t();
    ~refinery_t() override;
    void add_commands(const command_request_t& request) override;
    std::uint8_t refined = 0;
};

class storage_t : public static_money_facilitator_t, public command_facilitator_t {
public:
    storage_t();
    void add_commands(const command_request_t& request) override;
};

class delivery_t : public static_money_facilitator_t, public command_facilitator_t {
public:
    delivery_t();
    void add_commands(const command_request_t& request) override;
};

class barn_t : public dynamic_youkon_facilitator_t, public has_bg_name_t, public command_facilitator_t {
public:
    explicit barn_t(const wchar_t* background);
    void add_commands(const command_request_t& request) override;
};

// The workshop (the game's own facility kind 8): the commands that open the tool-target and
// summoning lists for the tools and the skill they name (appraise 92, summon 93, transfer 94),
// then the belongings and back. Reports nothing.
class workshop_t : public static_money_facilitator_t, public command_facilitator_t {
public:
    workshop_t();
    void add_commands(const command_request_t& request) override;
};

// One shortcut slot's menu; steps the script beneath it.
class shortcut_t : public facilitator_t {
public:
    explicit shortcut_t(std::int32_t index) : index(index) {}
    std::shared_ptr<status_viewer_t> make_status_viewer(system_t&) override { return {}; }
    void start(system_t& system) override;
    std::int32_t index;
};

// The shop's catalogue from its id list (sets, the storage expansion, single items).
struct shop_stock_t {
    std::vector<const info::unitinf_t*> stock;
    std::int32_t expansion_limit = 0;
    std::shared_ptr<info::unitinf_t> expansion_record;
};
shop_stock_t build_shop_stock(const std::vector<std::int32_t>& ids, std::int32_t mode);

// The item record of the storage expansion article.
constexpr std::int32_t expansion_item_id = 0x080200FF;
// The shop currency item of mode 1.
constexpr std::int32_t currency_item_id = 0x08000001;

} // namespace tovel::camp
