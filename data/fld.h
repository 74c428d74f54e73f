// Read-only FLD data tables: a small header and a flat array of fixed-size little-endian records.
//
// Each table is one global object of tovel::fld_t<Record, Less, Policy>, built during static
// initialisation. It loads its file on first use ("data\<name>.dat" in the data-table folder),
// keeps the whole file in one LocalAlloc block, runs the record type's load policy, sorts the
// records once by key (stable, so records that share a key keep their file order) and answers
// lookups by binary search directly on the loaded bytes. Record pointers stay valid until the
// table is reset; callers must not keep them across the reset of all game data.
//
// File layouts: "FLD0" {magic, u32 file size} then records; "FLD1" {magic, u32 file size, u32
// record size, i32 record count} then records; or, for a table built without header, the records
// alone. A trailing partial record is ignored. Header faults are logged as one line each
// ("tlib\tdlFLD(<check>): error: ...") and leave the table empty.
//
// Threads: the first test (of a flag set once a load has finished) is unlocked; loading,
// unloading and reset run under the table's own mutex. Readers take no lock once a table is
// loaded; nothing protects a reader against a concurrent reset.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace tovel {

namespace fld_detail {

// Placeholder for "no comparator" (file order) and "no policy".
struct no_operate {};

// Frees a block that the file layer allocated.
void free_block(void* block);

// The records part of a loaded file after the header checks (null when the file is unusable).
struct records_t {
    uint8_t* records = nullptr;
    int32_t count = 0;
};

// Checks the header of a whole file image of length bytes and logs the faults of the table name.
records_t check_header(uint8_t* block, uint32_t length, const wchar_t* name, uint32_t record_size);

// Reads the table's whole file: the LocalAlloc block (null when missing, empty or unreadable)
// and its length.
void* read_table_file(const wchar_t* name, uint32_t& length);

} // namespace fld_detail

template <typename T, typename Less = fld_detail::no_operate, typename Policy = fld_detail::no_operate>
class fld_t;

// The base of every table: name, lock, state and the loaded block.
template <>
class fld_t<void, fld_detail::no_operate, fld_detail::no_operate> {
public:
    explicit fld_t(const wchar_t* table_name, bool with_header = true)
        : name(table_name), has_header(with_header)
    {
        register_table(this);
    }
    virtual ~fld_t();
    fld_t(const fld_t&) = delete;
    fld_t& operator=(const fld_t&) = delete;

    // Loads the table when it is armed. A failed or empty load is not retried until reset().
    // The unlocked fast path tests a flag that is set only after a load has finished, so a
    // reader that comes while another thread is still loading waits on the lock instead of
    // seeing a half-loaded (empty) table.
    void ensure_loaded()
    {
        if (ready.load(std::memory_order_acquire))
            return;
        std::lock_guard<std::mutex> lock(mutex);
        if (pending.load(std::memory_order_relaxed)) {
            pending.store(0, std::memory_order_relaxed);
            load();
        }
        ready.store(1, std::memory_order_release);
    }

    // Re-arms a loaded table and frees its data; a table that is still armed is left alone.
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!pending.load(std::memory_order_relaxed)) {
            ready.store(0, std::memory_order_relaxed);
            pending.store(1, std::memory_order_relaxed);
            unload();
        }
    }

    bool is_pending() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pending.load(std::memory_order_relaxed) != 0;
    }
    const wchar_t* table_name() const { return name; }

    // Every table object of the program, in order of construction (for the game-data reset).
    template <typename F>
    static void for_each_table(F f)
    {
        for (fld_t* t = registry_head(); t; t = t->next_table)
            f(*t);
    }

protected:
    virtual void load() = 0;
    virtual void unload();

    // Takes a loaded block: runs the header check, hands the records to prepare (policy and
    // sort) and installs them; an unusable block is freed and the table becomes empty.
    template <typename Prepare>
    void install(void* block, uint32_t length, uint32_t record_size, Prepare prepare)
    {
        uint8_t* first_record = nullptr;
        int32_t count = 0;
        if (block && length) {
            if (has_header) {
                fld_detail::records_t r =
                    fld_detail::check_header(static_cast<uint8_t*>(block), length, name, record_size);
                first_record = r.records;
                count = r.count;
            } else {
                first_record = static_cast<uint8_t*>(block);
                count = int32_t(length / record_size);
            }
        }
        if (!first_record || count <= 0) {
            replace_buffer(nullptr, nullptr, nullptr);
            fld_detail::free_block(block);
            return;
        }
        uint8_t* last_record = first_record + size_t(count) * record_size;
        prepare(first_record, last_record);
        replace_buffer(block, first_record, last_record);
    }

    void replace_buffer(void* block, uint8_t* first_record, uint8_t* last_record);

    const wchar_t* const name;
    mutable std::mutex mutex;
    const bool has_header;
    std::atomic<uint8_t> pending{1}; // armed: must be loaded before its next use
    std::atomic<uint8_t> ready{0};   // a load has finished since the last reset
    void* buffer = nullptr;
    uint8_t* first = nullptr;
    uint8_t* last = nullptr;

private:
    static void register_table(fld_t* table);
    static void unregister_table(fld_t* table);
    static fld_t*& registry_head();
    fld_t* next_table = nullptr;
};

using fld_base_t = fld_t<void, fld_detail::no_operate, fld_detail::no_operate>;

// A table of records T. Less is T::fld_less (sorted by key; fld_less::key(record) gives the key)
// or no_operate (file order); Policy is a pass over the fresh records before sorting (a callable
// type taking (T* first, T* last)) or no_operate.
template <typename T, typename Less, typename Policy>
class fld_t : public fld_base_t {
    static_assert(alignof(T) == 1, "FLD records are packed");

public:
    using record_type = T;
    static constexpr bool sorted = !std::is_same_v<Less, fld_detail::no_operate>;

    using fld_base_t::fld_base_t;

    const T* begin()
    {
        ensure_loaded();
        return reinterpret_cast<const T*>(first);
    }
    const T* end()
    {
        ensure_loaded();
        return reinterpret_cast<const T*>(last);
    }
    size_t size()
    {
        ensure_loaded();
        return size_t(last - first) / sizeof(T);
    }
    // Record i in file order (or key order for a sorted table); the caller checks i < size().
    const T& operator[](size_t i) { return begin()[i]; }

    // Writable access for the few load-time rewrites that the game makes in the loaded data.
    T* mutable_begin()
    {
        ensure_loaded();
        return reinterpret_cast<T*>(first);
    }

    template <typename K>
    const T* lower_bound(K key)
    {
        static_assert(sorted, "keyed search needs a sorted table");
        const T* lo = begin();
        return std::lower_bound(lo, end(), key, [](const T& record, const K& k) { return Less::key(record) < k; });
    }

    template <typename K>
    const T* upper_bound(K key)
    {
        static_assert(sorted, "keyed search needs a sorted table");
        const T* lo = begin();
        return std::upper_bound(lo, end(), key, [](const K& k, const T& record) { return k < Less::key(record); });
    }

    // The first record (in file order) whose key equals key, or null.
    template <typename K>
    const T* find(K key)
    {
        const T* it = lower_bound(key);
        return it != end() && !(key < Less::key(*it)) ? it : nullptr;
    }

    template <typename K>
    std::pair<const T*, const T*> equal_range(K key)
    {
        const T* lo = lower_bound(key);
        const T* hi = upper_bound(key);
        return {lo, hi};
    }

protected:
    void load() override
    {
        uint32_t length = 0;
        void* block = fld_detail::read_table_file(name, length);
        install(block, length, sizeof(T), [](uint8_t* f, uint8_t* l) {
            T* a = reinterpret_cast<T*>(f);
            T* b = reinterpret_cast<T*>(l);
            if constexpr (!std::is_same_v<Policy, fld_detail::no_operate>)
                Policy{}(a, b);
            if constexpr (sorted)
                std::stable_sort(a, b, [](const T& x, const T& y) { return Less::key(x) < Less::key(y); });
        });
    }
};

// Comparator of the tables sorted by the signed 32-bit id at the start of the record.
template <typename T>
struct fld_less_by_id {
    static int32_t key(const T& record)
    {
        int32_t id;
        std::memcpy(&id, &record, sizeof id);
        return id;
    }
};

// Policy that writes each record's zero-based file position into its file-order field.
template <typename T, size_t Offset>
struct fld_record_order {
    void operator()(T* first, T* last) const
    {
        int32_t position = 0;
        for (T* r = first; r != last; ++r, ++position)
            std::memcpy(reinterpret_cast<uint8_t*>(r) + Offset, &position, sizeof position);
    }
};

} // namespace tovel
