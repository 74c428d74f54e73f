// The tools' one rule for golden pictures, shared by every picture golden drawn under Xvfb: a
// picture matches its golden when they have the same size and at least 99 % of the pixels lie
// within 8 in every channel (Wine's and the drivers' rounding and filtering stay inside it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A decoded picture: 0xAARRGGBB pixels, rows top first.
struct picture_t {
    unsigned width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// Reads a PNG (or another picture WIC decodes); false when it cannot. COM must be initialised.
bool read_picture(const std::wstring& path, picture_t& out);

constexpr int kPictureChannelTolerance = 8;
constexpr int kPictureMatchPercent = 99;

// Pairs of (golden, actual) PNG files, compared by the rule. A pair that differs is named on the
// standard error after the tool's name, and gets "<actual>.diff.png" (differing pixels red, the
// rest darkened). 0 when all match, 1 otherwise (a picture that cannot be read differs).
int compare_pictures(const std::vector<std::wstring>& files, const char* tool);

// Whether two 0xAARRGGBB pixels lie within the tolerance in every channel.
bool pixels_close(std::uint32_t a, std::uint32_t b);

} // namespace tools
