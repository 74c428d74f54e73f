// The program-wide lock and the small wrappers every subsystem uses with its own critical
// sections. global_lock guards the game-data singletons and the menu and battle code that touches
// them; it is recursive, so code that holds it may call code that takes it again.
//
//   scoped_critical_section hold(global_lock());            // enters now, leaves on scope end
//   lock_enter(global_lock());
//   entered_section_leaver leave{adopt_entered, &global_lock()};   // adopts the entry above:
//                                                      // leaves on scope end or unwinding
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

// The tag that says the caller has already entered the section it hands over.
struct adopt_entered_t {
    explicit adopt_entered_t() = default;
};
inline constexpr adopt_entered_t adopt_entered{};

// Leaves a section the caller entered before; it never enters one itself. Made only with the
// adopt_entered tag, so no caller takes it for a guard that also enters (one that did left a lock
// it never took). scoped_critical_section enters and leaves.
struct entered_section_leaver {
    entered_section_leaver(adopt_entered_t, critical_section_t* entered) : section(entered) {}
    ~entered_section_leaver();
    critical_section_t* section;
    entered_section_leaver(const entered_section_leaver&) = delete;
    entered_section_leaver& operator=(const entered_section_leaver&) = delete;
};
// What the leaver's destructor does: leaves the adopted section, if any.
void lock_leaver_release(entered_section_leaver& leaver);

// Enters a section for a scope.
class scoped_critical_section {
public:
    explicit scoped_critical_section(critical_section_t& section)
        : leaver_(adopt_entered, (lock_enter(section), &section)) {}

private:
    entered_section_leaver leaver_;
};
