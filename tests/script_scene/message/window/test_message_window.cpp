// A page on a real device: the speaker, the text revealed over time, the frame, the button bar and
// the enter cursor drawn by the script process's draw from the demo data's sprites, then the
// backlog window over three records.
#include "engine/host/host.h"
#include "script_scene/scene_host/scene_host.h"
#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "foundation/platform/com_ref.h"
#include "graphics/d3d_app.h"
#include "graphics/effect.h"
#include "graphics/font.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_data.h"
#include "graphics/sprite/sprite_writer.h"
#include "graphics/wic.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_fonts.h"
#include "script_scene/message/message_local.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/message/reveal.h"
#include "script_scene/message/script_draw.h"
#include "script_scene/objects/operation_guides.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/objects/script_objects.h"
#include "script/script_flags.h"
#include "script_scene/system_flags.h"
#include "tests/support/d3d_window.h"
#include "tests/support/test_paths.h"

#include <windows.h>
#include <d3d9.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;

HWND test_window()
{
    static HWND window = marovel::test::make_window(L"marovel_message_test", kWidth, kHeight);
    return window;
}

class MessageWindowDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(marovel::test::open_device(test_window(), kWidth, kHeight));
        ASSERT_TRUE(GdiplusInitialize());
        files_local::set_program_folder_override(marovel::test::build_path(L"demo") + L"\\");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_message_test");
        tovel::host::record.game_area = {0, 0, int(kWidth), int(kHeight)};
        tovel::host::record.screen_size = {int(kWidth), int(kHeight)};
        tovel::host::record.display_scale = 1.0;
        scene_host::settings().message_font_size = 25;
        scene_host::reset();
        scene_host::settings().text_speed = 4;
        ResetScriptFlags();
        ResetBacklog();
        ResetMessageWindows(true);
        message::ClearRevealRecords();
        ready = true;
    }
    void TearDown() override
    {
        ResetBacklog();
        ResetMessageWindows(true);
        message::ClearRevealRecords();
        ReleaseFontCache();
        D3D_ReleaseApplication();
        files_local::set_program_folder_override(L"");
    }

    std::vector<uint32_t> frame()
    {
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        d->BeginScene();
        DrawScriptProcess();
        d->EndScene();
        return marovel::test::read_back_buffer(kWidth, kHeight);
    }
    static uint32_t at(const std::vector<uint32_t>& image, int x, int y) { return image[size_t(y) * kWidth + x] & 0xFFFFFF; }
    // The summed brightness of a rectangle.
    static long long light(const std::vector<uint32_t>& image, int x0, int y0, int x1, int y1)
    {
        long long sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = at(image, x, y);
                sum += (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF);
            }
        return sum;
    }

    bool ready = false;
};

TEST_F(MessageWindowDraw, APageIsRevealedWithItsFrameButtonsAndCursor)
{
    ASSERT_TRUE(ready);
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    d->BeginScene();
    SetSpeakerName(L"Hero");
    SetMessageFace(L"hero");
    QueueMessageText(L"Hello there, this line is revealed one grapheme after another.");
    EndMessagePage(0, false, 0);
    d->EndScene();
    AdvanceButtonBarSlide(0, 0, 0);
    const MessageWindow& w = MessageWindows()[0];
    ASSERT_NE(w.face_plane, nullptr);
    EXPECT_EQ(w.text_x, 262);
    EXPECT_EQ(w.text_y, 584);
    EXPECT_EQ(w.name_y, 558);
    EXPECT_EQ(w.wait_x, 1045);
    EXPECT_EQ(w.wait_y, 703);
    EXPECT_GT(w.line_count, 0);
    EXPECT_FALSE(message::AllRevealRecordsDrawn());

    const std::vector<uint32_t> before = frame();
    // The frame's upper bar and the skip button (disabled: no script process runs).
    EXPECT_GT(light(before, 900, 520, 960, 528), 100LL * 60 * 8);
    EXPECT_GT(light(before, 650, 684, 690, 700), 40LL * 40 * 16);
    const long long text_before = light(before, 262, 584, 900, 640);
    // The face picture stands on the window's left edge (its blue shoulders at the bottom).
    const uint32_t shoulder = at(before, 128, 680);
    EXPECT_GT(int(shoulder & 0xFF), int((shoulder >> 16) & 0xFF) + 60) << std::hex << shoulder;

    d->BeginScene();
    StepMessageReveal(10.0);
    d->EndScene();
    EXPECT_TRUE(message::AllRevealRecordsDrawn());
    const std::vector<uint32_t> after = frame();
    EXPECT_GT(light(after, 262, 584, 900, 640), text_before + 1000);
    // The speaker's name sits above the text; the enter cursor at the wait mark.
    EXPECT_GT(light(after, 240, 558, 400, 584), 1000);
    EXPECT_NE(GetEnterCursorSprite(), nullptr);
    const std::vector<uint32_t> cursor = frame();
    EXPECT_GT(light(cursor, 1040, 692, 1050, 702), 200LL * 10 * 10);
}

TEST_F(MessageWindowDraw, TheBacklogWindowShowsThreeRecords)
{
    ASSERT_TRUE(ready);
    RecordLog(L"The first line.", L"Hero", L"", L"");
    RecordLog(L"The second line.", L"", L"", L"");
    RecordLog(L"The third line.", L"Hero", L"", L"");
    OpenBacklogAt(false);
    ASSERT_TRUE(IsBacklogOpen());
    EXPECT_EQ(BacklogRow(0), nullptr);
    ASSERT_NE(BacklogRow(3), nullptr);
    EXPECT_EQ(BacklogRow(3)->lines, (std::vector<std::wstring>{L"The third line."}));
    EXPECT_EQ(BacklogCursor(), 3);
    StepBacklog(1.0);
    const std::vector<uint32_t> image = frame();
    // Text on the second row; the empty first row stays dark.
    const int quarter = int(kHeight) / 4;
    EXPECT_GT(light(image, 200, quarter, 900, 2 * quarter), 1000);
    EXPECT_LT(light(image, 200, 0, 900, quarter / 2), 1000);
    // Down on the last row of the newest page closes the window.
    EXPECT_FALSE(ScrollBacklogDown(0));
    EXPECT_FALSE(IsBacklogOpen());
}

TEST_F(MessageWindowDraw, TheBacklogPageIsRenderedOnceUntilAMoveChangesItsRows)
{
    ASSERT_TRUE(ready);
    SceneClearColour() = 0xFF4080C0;
    const wchar_t* texts[] = {L"One.", L"Two.", L"Three.", L"Four.", L"Five.", L"Six."};
    for (const wchar_t* text : texts)
        RecordLog(text, L"Hero", L"", L"");
    OpenBacklogAt(false);
    ASSERT_TRUE(IsBacklogOpen());
    StepBacklog(1.0);
    const int before = BacklogPageRenders();
    const std::vector<uint32_t> first = frame();
    ASSERT_TRUE(BacklogHasPagePlane());
    EXPECT_EQ(BacklogPageRenders(), before + 1);
    // The scene shows darkened under the page (half the veil), the newest rows' text over it.
    const uint32_t under = at(first, 5, 5);
    EXPECT_NEAR(int(under & 0xFF), 0xC0 / 2, 8);
    EXPECT_NEAR(int((under >> 8) & 0xFF), 0x80 / 2, 8);
    const int quarter = int(kHeight) / 4;
    auto white = [](const std::vector<uint32_t>& image, int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < int(kWidth); ++x) {
                const uint32_t p = at(image, x, y);
                count += (p & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) > 200;
            }
        return count;
    };
    EXPECT_GT(white(first, 3 * quarter, int(kHeight)), 50) << "the newest row's text";
    // The scroll bar's thumb (two thirds of the track below the 16-pixel arrow) sits at the track's
    // end on the newest page.
    EXPECT_GT(int((at(first, 1268, 300) >> 16) & 0xFF), 150) << "the thumb";
    EXPECT_GT(int((at(first, 1268, 690) >> 16) & 0xFF), 150) << "the thumb's end";
    EXPECT_LT(int((at(first, 1268, 200) >> 16) & 0xFF), 100) << "the track above the thumb";

    // Further frames draw the cached page; the picture stays the same.
    const std::vector<uint32_t> second = frame();
    EXPECT_EQ(BacklogPageRenders(), before + 1);
    EXPECT_EQ(at(second, 5, 5), at(first, 5, 5));
    EXPECT_EQ(white(second, 3 * quarter, int(kHeight)), white(first, 3 * quarter, int(kHeight)));

    // The highlight moving over the same rows keeps the page; a page up renders it again.
    EXPECT_TRUE(ScrollBacklogUp(0));
    EXPECT_EQ(BacklogCursor(), 2);
    frame();
    EXPECT_EQ(BacklogPageRenders(), before + 1);
    EXPECT_TRUE(ScrollBacklogUp(2));
    EXPECT_EQ(BacklogTop(), 0);
    const std::vector<uint32_t> oldest = frame();
    EXPECT_EQ(BacklogPageRenders(), before + 2);
    EXPECT_GT(white(oldest, 0, quarter), 50) << "the oldest row's text";
    EXPECT_EQ(BacklogCursor(), 2);
    EXPECT_GT(white(oldest, 2 * quarter, 3 * quarter), 50) << "the highlighted row's text shows through";
    SceneClearColour() = 0xFF000000;
}

TEST_F(MessageWindowDraw, ALongBacklogLineWrapsWithinTheTextBlock)
{
    ASSERT_TRUE(ready);
    RecordLog(L"This line is far longer than the backlog's text block, so it goes on below its first "
              L"part instead of running past the edge of the picture.",
              L"", L"", L"");
    OpenBacklogAt(false);
    ASSERT_TRUE(IsBacklogOpen());
    StepBacklog(1.0);
    const std::vector<uint32_t> image = frame();
    auto white = [&image](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = at(image, x, y);
                count += (p & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) > 200;
            }
        return count;
    };
    // The record sits on the last row; its text starts one line step below the row's top.
    const int g = int(1.1 * 25), step = int(g * 1.45), quarter = int(kHeight) / 4;
    const int first_line = (quarter - 4 * step) / 2 + 3 * quarter + step + 4;
    const int line = (int(kHeight) - first_line) / 3;
    EXPECT_GT(white(0, first_line, 1280, first_line + line), 100) << "the first part";
    EXPECT_GT(white(0, first_line + line, 1280, first_line + 2 * line), 100) << "the second, wrapped below";
    EXPECT_GT(white(0, first_line + 2 * line, 1280, int(kHeight)), 20) << "the last words";
    EXPECT_EQ(white(1230, 3 * quarter, 1260, int(kHeight)), 0) << "nothing runs past the text block";
}

// A guide that fills a square in red for a number of frames.
class SquareGuide : public OperationGuide {
public:
    explicit SquareGuide(int frames) : frames_(frames) {}
    bool Step() override
    {
        ++steps;
        if (frames_ <= 0)
            return true;
        --frames_;
        const RECT square{100, 100, 140, 140};
        D3D_ColorFillRect(&square, 0xFFFF0000);
        return false;
    }
    int steps = 0;

private:
    int frames_;
};

TEST_F(MessageWindowDraw, TheSceneDrawStepsTheOperationGuidesOverTheObjects)
{
    ASSERT_TRUE(ready);
    SceneClearColour() = 0xFF2040C0;
    ASSERT_EQ(CreateColorLayer(L"WALL", 0xFF00FF00, 10, 1280, 720), S_OK);
    auto guide = std::make_shared<SquareGuide>(2);
    OperationGuides().push_back(guide);
    auto scene = [] {
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        d->BeginScene();
        DrawScriptScene(1.0);
        d->EndScene();
        return marovel::test::read_back_buffer(kWidth, kHeight);
    };
    std::vector<uint32_t> image = scene();
    EXPECT_EQ(at(image, 120, 120), 0xFF0000u) << "the guide draws over the layers";
    EXPECT_EQ(at(image, 200, 200), 0x00FF00u);
    scene();
    EXPECT_EQ(guide->steps, 2);
    // Its third step reports it finished: it is gone and the layer shows again.
    image = scene();
    EXPECT_EQ(guide->steps, 3);
    EXPECT_TRUE(OperationGuides().empty());
    EXPECT_EQ(at(image, 120, 120), 0x00FF00u);
    ClearScriptObjects(nullptr);
    SceneClearColour() = 0xFF000000;
}

TEST_F(MessageWindowDraw, ACaptureHoldsTheSceneAsItWas)
{
    ASSERT_TRUE(ready);
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    SceneClearColour() = 0xFF2040C0;
    d->BeginScene();
    DrawScriptScene(1.0);
    EXPECT_EQ(CaptureLayer(L"SNAP", nullptr, 0.5f, 1), S_OK);
    EXPECT_EQ(CaptureLayer(L"NONE", L"missing", 1.0f, 1), S_FALSE);
    d->EndScene();
    ASSERT_NE(FindLayer(L"SNAP"), nullptr);
    EXPECT_EQ(FindLayer(L"SNAP")->width, 640);
    EXPECT_EQ(FindLayer(L"NONE"), nullptr);
    // The picture turns red; the half-size snapshot stays blue in the middle.
    SceneClearColour() = 0xFFC02020;
    std::vector<uint32_t> image = frame();
    EXPECT_EQ(at(image, 640, 360), 0x2040C0u);
    EXPECT_EQ(at(image, 10, 10), 0xC02020u);
    ClearScriptObjects(nullptr);

    // The curtain runs down with the frames and stops at 0.
    GetCurtain() = Curtain{0.5, false};
    StepCurtain(0.25);
    EXPECT_EQ(GetCurtain().remaining, 0.25);
    StepCurtain(0.5);
    EXPECT_EQ(GetCurtain().remaining, 0.0);
    ResetSceneTimers();
    SceneClearColour() = 0xFF000000;
}

// A frame sprite file whose "FRAME" animation carries anchor points (x low, y high 16 bits).
int32_t anchor(int x, int y) { return int32_t(uint32_t(uint16_t(int16_t(x))) | uint32_t(uint16_t(int16_t(y))) << 16); }

TEST_F(MessageWindowDraw, FrameAnchorPointsMoveTheDefaultLayout)
{
    ASSERT_TRUE(ready);
    SpriteSource source;
    source.signature = "SPA4";  // point lists of any length
    source.animations = {{"FRAME", ""}};
    source.point_lists = {{anchor(100, 20), anchor(300, -10), anchor(320, -130), anchor(-40, -150)}};
    const std::vector<uint8_t> bytes = BuildSpriteFile(source);
    const std::wstring path = marovel::test::scratch_folder(L"frame_anchors") + L"\\anchored.spr";
    ASSERT_TRUE(SaveFileCreatingFolder(path.c_str(), bytes.data(), DWORD(bytes.size())));
    struct Case {
        int left;
        double scale;
        MessageWindow expected;
    };
    auto window = [](int wx, int wy, int nx, int ny, int tx, int ty, int bx, int by) {
        MessageWindow w;
        w.wait_x = wx, w.wait_y = wy, w.name_x = nx, w.name_y = ny, w.text_x = tx, w.text_y = ty;
        w.back_x = bx, w.back_y = by;
        return w;
    };
    // b = 27 at the fixture's text size: the name sits b / 2 above its point. Only the wait mark
    // and the backing plane take the picture's left edge.
    const Case cases[] = {
        {0, 1.0, window(100, 720, 300, 677, 320, 570, -40, 550)},
        {160, 1.5, window(310, 730, 450, 672, 480, 505, 100, 475)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        tovel::host::record.game_area = {c.left, 0, int(kWidth) - c.left, int(kHeight)};
        tovel::host::record.display_scale = c.scale;
        ISprite frame;
        frame.data = SpriteData::AcquireFile(path.c_str(), 1);
        ASSERT_NE(frame.data, nullptr);
        MessageWindow w;
        ApplyFrameAnchorPoints(w, frame, 700);
        EXPECT_EQ(w.wait_x, c.expected.wait_x);
        EXPECT_EQ(w.wait_y, c.expected.wait_y);
        EXPECT_EQ(w.name_x, c.expected.name_x);
        EXPECT_EQ(w.name_y, c.expected.name_y);
        EXPECT_EQ(w.text_x, c.expected.text_x);
        EXPECT_EQ(w.text_y, c.expected.text_y);
        EXPECT_EQ(w.back_x, c.expected.back_x);
        EXPECT_EQ(w.back_y, c.expected.back_y);
    }
    tovel::host::record.game_area = {0, 0, int(kWidth), int(kHeight)};
    tovel::host::record.display_scale = 1.0;
}

TEST_F(MessageWindowDraw, TheTransitionEffectCompilesOrTransitionsGoWithoutShaders)
{
    ASSERT_TRUE(ready);
    const std::wstring path = marovel::test::build_path(L"demo") + L"\\shader\\transition.fx";
    ASSERT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    D3DEffect* effect = nullptr;
    const HRESULT hr = D3D_CreateEffect(&effect, path.c_str());
    RecordProperty("compiled", SUCCEEDED(hr) ? "yes" : "no, drawn without shaders");
    if (FAILED(hr)) {
        EXPECT_EQ(effect, nullptr);
        return;
    }
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect->effect->GetTechniqueByName("universal"), nullptr);
    EXPECT_NE(effect->effect->GetParameterByName(nullptr, "Smooth"), nullptr);
    effect->Release();
}

} // namespace
