// A value of each thread's own, made on the thread's first use and let go when the thread ends.
//
//   thread_slot<std::wstring> scratch;           // a global or function static
//   std::wstring& mine = scratch.get();
//
// The toolchain's thread_local objects with destructors are run at a thread's end after their
// storage was already freed, so a worker that ends (the loop watch, a music reader, an archive's
// index thread) would read freed memory and free what it found there. A slot keeps the value on
// the heap under a fiber-local index, whose clean-up the system calls as the thread ends.
#pragma once

namespace thread_slots {

struct value_base {
    virtual ~value_base() = default;
};

// An index for one kind of slot value; 0 when the system has none left.
unsigned long allocate();
value_base* get(unsigned long index);
// Hands the value to the slot; false when the slot cannot take it (the value is not freed).
bool set(unsigned long index, value_base* value);

} // namespace thread_slots

template <class T> class thread_slot {
public:
    thread_slot() : index_(thread_slots::allocate()) {}
    thread_slot(const thread_slot&) = delete;
    thread_slot& operator=(const thread_slot&) = delete;

    T& get()
    {
        if (auto* held = static_cast<holder*>(thread_slots::get(index_)))
            return held->value;
        auto* made = new holder;
        if (!thread_slots::set(index_, made)) {
            // No slot: the thread's first value stays for the thread's life and is never freed.
            thread_local holder* kept = nullptr;
            if (!kept)
                kept = made;
            else
                delete made;
            return kept->value;
        }
        return made->value;
    }

private:
    struct holder : thread_slots::value_base {
        T value{};
    };
    unsigned long index_;
};
