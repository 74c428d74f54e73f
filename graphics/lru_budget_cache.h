// A map of entries with sizes and last-use times that keeps its total size within a byte
// budget by evicting the least recently used entries first. The file-image cache keeps its
// pictures in one; it holds no lock of its own (callers guard it).
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

template <class Payload, class Hash = std::hash<std::wstring>>
class LruBudgetCache {
public:
    struct Entry {
        Payload payload{};
        int64_t size = 0;
        double last_use = 0;
    };

    explicit LruBudgetCache(int64_t budget = 0) : budget_(budget) {}

    int64_t budget() const { return budget_; }
    void set_budget(int64_t budget) { budget_ = budget; }
    int64_t bytes_used() const { return bytes_used_; }
    size_t size() const { return entries_.size(); }

    // The entry under key, stamped with now; null when absent.
    Entry* touch(const std::wstring& key, double now)
    {
        auto it = entries_.find(key);
        if (it == entries_.end()) return nullptr;
        it->second.last_use = now;
        return &it->second;
    }

    bool contains(const std::wstring& key) const { return entries_.count(key) != 0; }

    // Evicts the least recently used entries (the first of equal times) until new_size fits;
    // when nothing is left the new entry is admitted alone, even above the budget.
    void make_room(int64_t new_size)
    {
        while (bytes_used_ + new_size > budget_) {
            if (entries_.empty()) {
                bytes_used_ = 0;
                return;
            }
            auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
                return a.second.last_use < b.second.last_use;
            });
            bytes_used_ -= oldest->second.size;
            entries_.erase(oldest);
        }
    }

    // Makes room and inserts (or replaces) the entry.
    Entry& insert(const std::wstring& key, Payload payload, int64_t size, double now)
    {
        if (auto it = entries_.find(key); it != entries_.end()) {
            bytes_used_ -= it->second.size;
            entries_.erase(it);
        }
        make_room(size);
        Entry& e = entries_[key];
        e.payload = std::move(payload);
        e.size = size;
        e.last_use = now;
        bytes_used_ += size;
        return e;
    }

    void clear()
    {
        entries_.clear();
        bytes_used_ = 0;
    }

private:
    int64_t budget_;
    int64_t bytes_used_ = 0;
    std::unordered_map<std::wstring, Entry, Hash> entries_;
};
