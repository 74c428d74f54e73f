-- Drives the effect test as a script would: opens it on the demo yard with a character, adds a
-- static model, begins it, and names the walk the test then plays (key, frames of 1/30 s).
function open_test(character)
    if not EFFTEST_Create("efftest", character) then
        return false
    end
    _EFFTEST_AddObject("efftest_hero", 8, 0, -8, 1, 1, 1, 0, 0.5, 0)
    return EFFTEST_Begin()
end

walk = {
    {"RIGHT", 12},
    {"UP", 20},
    {"LEFT", 8},
    {"SHIFT_LEFT", 6},
    {"DOWN", 4},
}
