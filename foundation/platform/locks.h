// The program-wide lock and the small wrappers every subsystem uses with its own critical
// sections. global_lock guards the game-data singletons and the menu and battle code that touches
// them; it is recursive, so code that holds it may call code that takes it again.
//
//   lock_enter(global_lock());
//   critical_section_guard guard{&global_lock()};   // leaves on scope end or unwinding
#pragma once

struct _RTL_CRITICAL_SECTION;
using critical_section_t = _RTL_CRITICAL_SECTION;

// A new critical section that lives until the process ends (never deleted, so destructors of
// other globals may still take it while the process ends).
critical_section_t& make_lasting_critical_section();

// Created on the first call (thread-safe) and kept for the whole process.
critical_section_t& global_lock();

void lock_enter(critical_section_t& section);
int lock_leave(critical_section_t& section);

struct critical_section_guard {
    explicit critical_section_guard(critical_section_t* guarded) : section(guarded) {}
    ~critical_section_guard();
    critical_section_t* section;
    critical_section_guard(const critical_section_guard&) = delete;
    critical_section_guard& operator=(const critical_section_guard&) = delete;
};
// What the guard's destructor does: leaves the guarded section, if any.
void lock_guard_release(critical_section_guard& guard);

// Enters a section for a scope.
class scoped_critical_section {
public:
    explicit scoped_critical_section(critical_section_t& section) : guard_((lock_enter(section), &section)) {}

private:
    critical_section_guard guard_;
};
