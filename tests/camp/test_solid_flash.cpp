// The solid flash's time and alpha, its end, and the order of top-level drawings.
#include <vector>

#include "camp/core/camp_io.h"
#include "camp/core/solid_flash.h"
#include "camp_test_support.h"

using camp_test::CampTest;
using camp_test::test_facility_t;
using tovel::camp::solid_flash_t;

namespace {

// Notes its id whenever it is drawn. The base class puts the object in the top-level list for as
// long as it lives, so constructing and destroying these objects is all the order test has to do.
class recording_draw_t : public tovel::camp::has_toplevel_draw_t {
public:
    recording_draw_t(std::vector<int>& seen, int id) : seen(seen), id(id) {}
    void draw() override { seen.push_back(id); }
    // A reference to the test's vector, which must outlive the object.
    std::vector<int>& seen;
    int id;
};

// Builds the state of a running frame in which both time fields carry the same step. Clearing the
// running field afterwards gives a held frame.
tovel::advancer::state_t running(double dt)
{
    tovel::advancer::state_t r;
    r.running = 1;
    r.time = dt;
    r.advance_time = dt;
    return r;
}

} // namespace

TEST(CampSolidFlash, AlphaFallsLinearlyToZero)
{
    solid_flash_t flash;
    // The alpha is 255 scaled by the share of the half second that is left, with the fraction cut
    // off: at 0.25 it is 127.5, which gives 0x7F, and at 0.125 it is 191.25, which gives 0xBF.
    // Past the end it stays at 0 and does not wrap.
    const std::pair<double, std::uint32_t> cases[] = {
        {0.0, 0xFFFFFFFFu}, {0.25, 0x7FFFFFFFu}, {0.125, 0xBFFFFFFFu}, {0.5, 0x00FFFFFFu}, {0.75, 0x00FFFFFFu}};
    for (const auto& [elapsed, colour] : cases) {
        flash.elapsed = elapsed;
        EXPECT_EQ(flash.current_colour(), colour) << elapsed;
    }
    // The fade scales the colour's own alpha and leaves red, green and blue alone: half of 0x80 is
    // 0x40.
    flash.colour = 0x80FF0000u;
    flash.elapsed = 0.25;
    EXPECT_EQ(flash.current_colour(), 0x40FF0000u);
}

TEST(CampSolidFlash, EndsOnTheFrameThatReachesHalfASecond)
{
    tovel::suicider::owner_t owner;
    auto flash = std::make_shared<solid_flash_t>();
    tovel::suicider::add_to_owner(owner, flash);
    std::weak_ptr<solid_flash_t> watch = flash;
    // From here the owner holds the sole lasting reference, so the weak pointer tells when the
    // owner lets the flash go.
    flash.reset();
    // Counted while the flash is alive, so the count at the end is one lower whatever else is in
    // the list.
    const std::size_t before = tovel::camp::toplevel_draw_count();
    auto r = running(0.2);
    watch.lock()->advance(r);
    watch.lock()->advance(r);
    EXPECT_FALSE(watch.expired());
    EXPECT_DOUBLE_EQ(watch.lock()->elapsed, 0.4);
    // Held: the time stands still.
    auto held = running(0.2);
    held.running = 0;
    watch.lock()->advance(held);
    EXPECT_DOUBLE_EQ(watch.lock()->elapsed, 0.4);
    // 0.4 plus 0.1 just reaches 0.5, and reaching it is enough to end the flash.
    auto last = running(0.1);
    // The temporary from lock() keeps the flash alive until advance has returned. It can expire
    // only after this statement.
    watch.lock()->advance(last);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(tovel::camp::toplevel_draw_count(), before - 1);
}

TEST(CampSolidFlash, TopLevelDrawingsInCreationOrder)
{
    std::vector<int> seen;
    {
        recording_draw_t a(seen, 1);
        recording_draw_t b(seen, 2);
        {
            recording_draw_t c(seen, 3);
            tovel::camp::draw_toplevel_list();
        }
        tovel::camp::draw_toplevel_list();
    }
    tovel::camp::draw_toplevel_list();
    // The first pass draws all three, the second runs after c has left its scope, and the third
    // finds neither a nor b and adds nothing.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1, 2}));
}

TEST_F(CampTest, FlashLivesInTheCampAndEndsByItself)
{
    auto facility = std::make_shared<test_facility_t>(true, true, false);
    ASSERT_EQ(tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(), facility), 1);
    auto system = tovel::camp::current_system();
    // Nothing but a weak pointer is kept, so the camp itself must own the flash, or the check
    // after the first frame would fail.
    std::weak_ptr<solid_flash_t> flash = tovel::camp::make_solid_flash(*system);
    frame(0.1);
    ASSERT_FALSE(flash.expired());
    // Nine frames of 0.1 make 0.9 seconds, well past the half second, so rounding in the sum
    // cannot matter.
    for (int i = 0; i < 8; ++i)
        frame(0.1);
    EXPECT_TRUE(flash.expired());
}
