// Font arithmetic that needs no device: cache sizes, coverage gamma and alpha packing, and the
// format names of the device reports.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "graphics/font.h"
#include "graphics/format_names.h"

TEST(FontMetrics, AutomaticTextureSize)
{
    EXPECT_EQ(D3DFont_AutoTextureSize(40, 0), 512u);                                       // trunc(2.6) = 2
    EXPECT_EQ(D3DFont_AutoTextureSize(40, D3DFONT_PROPORTIONAL), 1024u);                   // trunc(2.1) = 2
    EXPECT_EQ(D3DFont_AutoTextureSize(40, D3DFONT_PROPORTIONAL | D3DFONT_ASCII_PAGE), 512u);
    EXPECT_EQ(D3DFont_AutoTextureSize(1, 0), 256u);
    EXPECT_EQ(D3DFont_AutoTextureSize(400, 0), 2048u);
    EXPECT_EQ(D3DFont_AutoTextureSize(400, D3DFONT_PROPORTIONAL), 2048u);
}

TEST(FontMetrics, CoverageGamma)
{
    EXPECT_EQ(D3DFont_Gamma(24, FW_NORMAL, ANTIALIASED_QUALITY), 60);
    EXPECT_EQ(D3DFont_Gamma(30, FW_NORMAL, ANTIALIASED_QUALITY), 80);
    EXPECT_EQ(D3DFont_Gamma(35, FW_NORMAL, ANTIALIASED_QUALITY), 0);
    EXPECT_EQ(D3DFont_Gamma(24, FW_BOLD, ANTIALIASED_QUALITY), 0);
    EXPECT_EQ(D3DFont_Gamma(24, FW_NORMAL, NONANTIALIASED_QUALITY), 0);
}

TEST(FontMetrics, CoverageAlpha)
{
    EXPECT_EQ(D3DFont_CoverageAlpha(0, 8, 0), 0u);
    EXPECT_EQ(D3DFont_CoverageAlpha(63, 8, 0), 255u);
    EXPECT_EQ(D3DFont_CoverageAlpha(63, 4, 0), 15u);
    EXPECT_EQ(D3DFont_CoverageAlpha(63, 2, 0), 3u);
    EXPECT_EQ(D3DFont_CoverageAlpha(32, 1, 0), 1u);
    EXPECT_EQ(D3DFont_CoverageAlpha(31, 1, 0), 0u);
    // A gamma below 100 lifts partial coverage and keeps full coverage full.
    EXPECT_GT(D3DFont_CoverageAlpha(16, 8, 60), D3DFont_CoverageAlpha(16, 8, 0));
    EXPECT_EQ(D3DFont_CoverageAlpha(63, 8, 60), 255u);
}

TEST(FormatNames, NamesAndBits)
{
    int bits = -1;
    EXPECT_STREQ(D3DFormatName(D3DFMT_D24S8, &bits), "D24S8");
    EXPECT_EQ(bits, 32);
    EXPECT_STREQ(D3DFormatName(static_cast<D3DFORMAT>(0), &bits), "Unknown");
    EXPECT_EQ(bits, 0);
    EXPECT_STREQ(D3DFormatName(D3DFMT_A32B32G32R32F, &bits), "A32B32G32R32F");
    EXPECT_EQ(bits, 128);
    EXPECT_STREQ(D3DFormatName(D3DFMT_DXT5, nullptr), "DXT5");
    EXPECT_STREQ(D3DFormatName(D3DFMT_R5G6B5, &bits), "R5G6B5");
    EXPECT_EQ(bits, 16);
}
