// The device test of the effects over the demo data: the data folders registered once, the
// program folder the build's demo, the image cache off, no current device of the node layer and
// the effect engine reset around each test (the texture quality put back to whole afterwards).
#pragma once

#include "effect_engine/effect.h"
#include "effect_engine/resources.h"
#include "engine/graphic/device_link.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/image_cache.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

namespace effect_test {

class EffectDeviceTest : public graphics_test::DeviceTest {
protected:
    void SetUp() override
    {
        static const bool folders = (RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial"), true);
        (void)folders;
        DeviceTest::SetUp();
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
        SetImageCacheEnabled(false);
        tovel::graphic::set_current_device(nullptr);
        ResetEffectEngine();
    }
    void TearDown() override
    {
        ResetEffectEngine();
        SetEffectTextureQuality(0);
        SetImageCacheEnabled(true);
        files_local::set_program_folder_override(L"");
        DeviceTest::TearDown();
    }
};

} // namespace effect_test
