// Work buffers: temporary text buffers a function can hand back to its caller without the caller
// freeing anything (converted texts, formatted names, paths, messages).
//
// Lifetime: a pooled buffer handed out now stays valid until the third RefreshWorkStringBuffer()
// after it was handed out. The message loop refreshes once per idle step, so a text returned
// while a message is handled lives through that step and the two after it. Users never free a
// work buffer and never keep one longer than that.
//
// When the pool cannot provide a buffer the request is served from a per-thread ring of 16
// buffers of 0x12000 bytes whatever was asked; callers compare the capacity with their need.
// A ring buffer stays valid until its thread has taken 16 more ring buffers.
//
// Threads: any thread may take buffers (the pool is locked); only the main thread refreshes
// and writes WorkBufferPhase.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
struct WorkBuffer {
    T* data;
    uint32_t capacity;  // in units of T; may exceed the request
};

// Which owner records the buffers handed out now: 0 while a message is handled, 1 for the idle
// step (and at start-up). Written by the message loop only.
extern std::atomic<int> WorkBufferPhase;

// A wide buffer of at least n characters (first character set to 0).
WorkBuffer<wchar_t> GetWorkBufferW(size_t n);
// A byte buffer of at least n bytes (first byte set to 0).
WorkBuffer<char> GetWorkBuffer(size_t n);
// The same as GetWorkBuffer; the UTF-8 conversions use this name.
WorkBuffer<char> GetWorkBufferA(size_t n);
// Raw request: a pooled buffer of at least `bytes` bytes, or a ring buffer when the pool fails.
// Contents are not cleared.
WorkBuffer<char> AcquireWorkBuffer(uint32_t bytes);

// One recycling pass: the idle step, the final pass after the message loop and the keep-alive
// timers of modal dialogs call it. Never throws.
void RefreshWorkStringBuffer();

// Size of a per-thread ring buffer in bytes.
constexpr uint32_t kWorkRingBufferBytes = 0x12000;

// Test support: empties the pool (frees every free and recorded buffer), sets the phase to 1 and
// the trim counter to 0. Only call when no work buffer is in use.
void ResetWorkBufferPool();
// Test support: sizes of the free buffers, smallest first.
std::vector<uint32_t> WorkBufferFreeSizes();
