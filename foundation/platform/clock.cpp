#include "foundation/platform/clock.h"

#include "foundation/platform/clock_local.h"

#include <windows.h>
#include <mmsystem.h>

#include <memory>

namespace {

// Holding it means the 1 ms timer resolution is taken; used only when the performance counter
// cannot serve.
struct TimerPeriodHolder {
    TimerPeriodHolder() { timeBeginPeriod(1); }
    ~TimerPeriodHolder() { timeEndPeriod(1); }
    TimerPeriodHolder(const TimerPeriodHolder&) = delete;
    TimerPeriodHolder& operator=(const TimerPeriodHolder&) = delete;
};

struct ClockState {
    bool use_counter = false;
    double frequency = 0.0;
    std::int64_t counter_start = 0;
    std::uint32_t ms_start = 0;
    std::unique_ptr<TimerPeriodHolder> timer_period;
    // Shared by every thread; atomic so that a 32-bit build never reads half of it.
    std::atomic<double> last{0.0};

    ClockState()
    {
        // Every supported system is Windows NT 6 or later, so the counter is tried first.
        LARGE_INTEGER value{};
        if (QueryPerformanceFrequency(&value)) {
            frequency = static_cast<double>(value.QuadPart);
            if (frequency > 0.0 && QueryPerformanceCounter(&value)) {
                counter_start = value.QuadPart;
                use_counter = true;
            }
        }
        if (!use_counter) {
            timer_period.reset();
            timer_period = std::make_unique<TimerPeriodHolder>();
        }
        ms_start = timeGetTime();
    }
};

ClockState& clock_state()
{
    static ClockState state;
    return state;
}

} // namespace

double clock_hold_monotonic(std::atomic<double>& last, double elapsed)
{
    double seen = last.load(std::memory_order_relaxed);
    while (elapsed > seen) {
        if (last.compare_exchange_weak(seen, elapsed, std::memory_order_relaxed)) return elapsed;
    }
    return seen;
}

double clock_seconds_from_ms(std::uint32_t now, std::uint32_t start)
{
    return static_cast<double>(static_cast<std::uint32_t>(now - start)) * 0.001;
}

double GetClockSeconds()
{
    ClockState& state = clock_state();
    LARGE_INTEGER counter;
    double elapsed;
    if (state.use_counter && QueryPerformanceCounter(&counter)) {
        elapsed = static_cast<double>(counter.QuadPart - state.counter_start) / state.frequency;
    } else {
        elapsed = clock_seconds_from_ms(timeGetTime(), state.ms_start);
    }
    return clock_hold_monotonic(state.last, elapsed);
}
