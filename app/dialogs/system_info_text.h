// Texts of the system information page.
#pragma once

#include <cstdint>
#include <string>

// A processor clock given in units of 10 kHz, as "2.99GHz" or "800.00MHz".
std::wstring FormatClockSpeed(std::uint32_t clock);
