-- The demo scenario "trial": the title screen (New Game, Load and a two-page gallery), then the
-- story: a background, music, pages with a speaker and her standing picture, voiced pages, a
-- save point, a new background wiped in through a rule picture, a two-way choice leading to
-- different pages (the left road to a hill camp with a save point, where the camp opens; the
-- ruins to a battle and then the hub with its counters and camp), a dusk and a closing page with
-- fireflies rising; the ending plays the staff roll over its
-- music and returns to the title.
--
-- Each label runs as a coroutine of its own: a page ends with _page and yields, so the loop
-- function answers "wait" and the script process holds the script until the player reads on; a
-- choice shows the menu and yields until the player decided ("Result" holds the row). The title
-- and the staff roll are processes above the script: the label yields beneath them and goes on
-- when they end. A title item's label runs as a frame called above the title and returns to it.

local scenes = {}
local threads = {}
local running_label = nil

local page_number = 0

-- The gallery: the pictures of each entry (the names of the title's name list) and the rows of
-- its "me" menu.
local gallery = {
  [0] = {pictures = {"trial_bg", "trial_gate", "c"}, rows = {"The camp", "The gate", "Not yet drawn"}},
  [1] = {pictures = {"trial_hill", "trial_river", "trial_dusk"},
         rows = {"The hill road", "The river road", "Dusk"}},
  [2] = {pictures = {"trial_night"}, rows = {"Night"}},
}
local gallery_entry = 0

-- A page: its id, the speaker (or nil), the text lines, then the page end; the script waits for
-- the player. The id is the page's own, whatever way led to it: the read history marks the page
-- read under it, so that skipping runs over the pages the player has read and stops at the first
-- one he has not. Each page names itself in the log by its place in the story, so a run can be
-- followed there.
local function page(id, speaker, ...)
  page_number = page_number + 1
  print("trial: page " .. page_number .. " " .. (running_label or ""))
  _name(speaker or "")
  for _, line in ipairs({...}) do
    _text(line)
  end
  _page(id)
  coroutine.yield()
end

-- The scenario's own message window back, set wherever the scene is entered (a load enters it
-- at the save point).
local function window_look()
  _SetSystemFlag(17)   -- the upper window
  _frame("", "visual\\trial_window")
  _ResetSystemFlag(17) -- the lower window
  _frame("", "visual\\trial_window")
end

-- The items of the title's top screen or of the gallery's current page.
local function build_title(screen)
  BeginAddTitleItem()
  if screen == "gallery" then
    SetTitleMode(1)
    _AddTitleItem("title_gallery.dat", -1, "")
  else
    SetTitleMode(0)
    _AddTitleItem("title_top.dat", -1, "title_top_anim.dat")
  end
  EndAddTitleItem()
end

-- The title screen: its data, the top screen's items, then the title process; the label waits
-- beneath it until an item's label calls ExitTitle ("New Game").
local function show_title()
  -- The trial has no opening movie of its own; it tells whether one would play: not when the
  -- player chose "Do Not Play Movie" (system flag 10).
  print("trial: opening movie " .. (_GetSystemFlag(10) and "skipped" or "played"))
  print("trial: title " .. (running_label or ""))
  InitTitle()
  LoadTitleNameData("title_name.dat")
  LoadTitleBalloonData("title_balloon.dat")
  LoadTitleScranbleData("title_scramble.dat")
  LoadTitlePageData("title_page.dat")
  LoadTitleFlagData(990)
  build_title("top")
  _ExecTitle()
  coroutine.yield()
end

-- The story from its first page; every new game starts the page count again.
local function story()
  page_number = 0
  -- The player (unit 10) is in the party and leads it from the first page, so the camp shows
  -- the player's own level, HP and stats before any battle. The purse stays empty until the hub.
  -- (A story-only host, as the headless tests run, has no battle functions.)
  if _BTL_SetActivePlayer then
    BTL_AddExistPlayer(10)
    _BTL_SetActivePlayer(10)
  end
  window_look()
  _layer("trial_bg", "BG")
  _playmusic(1, 2, 100)
  page(1, nil, "A grey morning over the camp.", "The wind carries the smell of rain.")
  -- Orilan steps in at the centre of the stage.
  _stand("s_orilan1", 2, 0.5)
  page(2, "Orilan", "You are awake at last.", "We leave for the ruins today.")
  -- She smiles: the variant takes the picture's place.
  _stand("s_orilan2", 1, 0.4)
  _playvoice("Or_0001")
  page(3, "Orilan", "Listen. Do you hear it too?")
  return "j", "", "crossroads"
end

local function title_then_story()
  show_title()
  return story()
end

scenes.top = title_then_story
scenes.restart = title_then_story
-- The story without the title (the benchmarks start here).
scenes.newgame = story

-- The counters of the hill camp, each a camp facility of its own ("_DAT_Camp" kind): the player
-- visits them in any order until walking on. The label waits beneath an open counter.
local hill_counters = {
  {"Visit the shop", 2, {1, 0xFF000002}},
  {"Visit the refinery", 3},
  {"Visit the storage", 4},
  {"Visit the delivery counter", 5},
  {"Visit the barn", 7},
  {"Visit the workshop", 8},
}

-- Opens a counter's facility with its argument when it has one.
local function open_counter(counter)
  if counter[3] ~= nil then
    return _DAT_Camp(counter[2], counter[3])
  end
  return _DAT_Camp(counter[2])
end

-- The counters' choice, shown again after every visit until its last row (`last`): each other
-- row opens its counter and the label waits beneath it. The log names each visit and its
-- "Result" under `name`; `before` runs before every choice (a save point) and `after` with the
-- row and its result after every visit that opened.
local function visit_rows(rows, last, name, before, after)
  local labels = {}
  for i, counter in ipairs(rows) do
    labels[i] = counter[1]
  end
  labels[#labels + 1] = last
  while true do
    if before then
      before()
    end
    _select(1, false, 0, unpack(labels))
    coroutine.yield()
    local counter = rows[GetVar("Result") + 1]
    if not counter then
      return
    end
    print("trial: " .. name .. " " .. counter[2])
    if open_counter(counter) then
      coroutine.yield()
      local result = GetVar("Result")
      print("trial: " .. name .. " result " .. result)
      if after then
        after(counter, result)
      end
    end
  end
end

local function visit_counters()
  visit_rows(hill_counters, "Walk on", "counter")
end

-- The hill camp on the left road: a save point, then the camp (kind 1) opens over the scene and
-- the label waits beneath it. Leaving the camp by its Save or Load command opens the save or load
-- menu ("Result" 1 and 2); the label waits beneath that menu too. Then the hill's counters. Without
-- the camp's script function (a host that has no camp) the road goes on.
local function hill_camp()
  _save("The hill camp", "", 0)
  print("trial: camp")
  if not (_DAT_Camp and _DAT_Camp(1)) then
    return
  end
  coroutine.yield()
  local result = GetVar("Result")
  print("trial: camp result " .. result)
  if result == 1 then
    _SaveMenu()
    coroutine.yield()
  elseif result == 2 then
    _LoadMenu()
    coroutine.yield()
  end
  visit_counters()
end

local dusk

scenes.crossroads = function()
  window_look()
  _save("The crossroads", "", 0)
  -- A load replays from here: the music is set again after the save point.
  _playmusic(1, 2, 100)
  -- The old gate wipes in over the camp along the rule picture, and Orilan steps aside.
  _layer("trial_gate", "GATE")
  _trans("GATE", "wipe", 0.25)
  _effect(4, 0, 0, 0, 0, "", 1000, 0.0, 0, 1000.0)
  _effect(4, 0, 0, 0, 0, "", 1000, 1.0, 0, 1.2)
  _effect(0, 0, 0, 0, 0, "GATE")
  _stand("s_orilan2", 5, 0.6)
  page(4, nil, "The road splits before the old gate.")
  print("trial: choice")
  _select(1, false, 0, "Take the left road", "Take the right road", "Enter the ruins")
  coroutine.yield()
  print("trial: chose " .. GetVar("Result"))
  if GetVar("Result") == 2 then
    return "j", "", "ruins"
  elseif GetVar("Result") == 1 then
    _layer("trial_river", "GATE")
    _playvoice("Or_0001")
    page(5, "Orilan", "The right road, then.", "It runs along the river.")
  else
    _layer("trial_hill", "GATE")
    page(6, "Orilan", "The left road climbs the hill.", "We will see the ruins from there.")
    return "j", "", "hill"
  end
  dusk()
  return "j", "", "ending"
end

-- The hill camp is a label of its own: a load enters a label at its start, so the camp's save
-- point brings the player back to the camp, over the hill as the left road left it.
scenes.hill = function()
  window_look()
  _playmusic(1, 2, 100)
  _layer("trial_bg", "BG")
  _layer("trial_hill", "GATE")
  -- Orilan beside the camp, where the crossroads left her (a load enters the hill here).
  _stand("s_orilan2", 5, 0.6)
  hill_camp()
  dusk()
  return "j", "", "ending"
end

-- Dusk over the road, after either road or the ruins; then the ending.
dusk = function()
  _stand("", 1, 0.5)
  _layer("trial_dusk", "GATE")
  page(7, nil, "Dusk settles over the road.")
  -- Fireflies rise over the dusk (a host without the scene commands shows the page alone); the
  -- ending releases them.
  if _SceneExec then
    _SceneSetInfo(1, 2.0, 1.0, 1.0, "")
    _SceneExec(true)
  end
  -- The bands over the letter-box bars open slowly, and a small copy of the screen behind the
  -- dusk keeps itself fresh every half second; a return to the title ends both.
  if _curtain then
    _curtain(30)
  end
  if _capture then
    _capture("DUSK_VIEW", "", 0.25, 1, 0.5)
  end
  page(8, nil, "Fireflies rise from the grass.", "The trial ends here. Thank you for playing.")
end

-- The ruins' battles: the enemy of each row of the ruins' choice (unit id and level) and whether
-- the player may leave the battle with Escape; looking around finds the stray as the ruins' boss
-- on a floor with its own stops, traps and items. The fixed seeds lay the same floor every time and
-- put the player in the middle of its east room; the weak and the strong enemy wait a few steps
-- east of him there and the exit stop two steps west.
local ruins_room = {enemy = {52, 41}, exit = {45, 41}}
local ruins_battles = {
  [0] = {name = "weak", enemy = 0x11000050, level = 1, escapable = false, cells = ruins_room},
  [1] = {name = "strong", enemy = 0x11000051, level = 1, escapable = false, cells = ruins_room},
  [2] = {name = "escapable", enemy = 0x11000050, level = 1, escapable = true, filled = true,
         after_escape = {name = "next hall", enemy = 0x11000050, level = 1, escapable = true}},
  -- Searching the hall wakes the warden as its boss, with enemies and stops the floor places
  -- beside it.
  [3] = {name = "placed", enemy = 0x11000051, level = 1, escapable = true, boss = true, placed = true,
         cells = ruins_room},
  -- The nightmare: the stray's escapable hall filled under "Difficulty" 2, which the battle, its
  -- finds and its drop tables follow from here on.
  [4] = {name = "nightmare", enemy = 0x11000050, level = 1, escapable = true, filled = true, difficulty = 2},
  -- Picking through the rubble: the stray's room with a cracked lens at the player's feet.
  [5] = {name = "rubble", enemy = 0x11000050, level = 1, escapable = false, cells = ruins_room, find = {47, 41}},
}

-- What lies at the player's feet in the rubble.
local rubble_find = 0x0620000A

-- The battle asks the scenario which kotodama a defeated enemy may grant (0: that group's word is
-- open) and the floor's stage rank (2 and 3 give the bosses their rank skills); the trial opens
-- the words only in the hall it searches and ranks no floor. Each question is logged.
local words_open = false

function BTL_GetOpenedKotodama(group)
  print("trial: kotodama asked " .. tostring(group))
  return words_open and 0 or 1
end

function BTL_GetStageRank(floor)
  print("trial: stage rank asked " .. tostring(floor))
  return 0
end

-- The trial's healing item, the healing potion: three of them go into the bag before a battle, when
-- the bag takes them (0 from DAT_CanAddItem). Its record counts it among the items that work by
-- being carried, so the console's battle dump lists it while the bag holds one.
local herb = 0x21000101
local herbs_in_kit = 3

-- What else the bag holds in the ruins: a blade that locks on once worn, a guard whose notices
-- follow the blade, a charm that appraises, and a healing herb that can be thrown, which the first
-- shortcut key uses.
local ruins_kit = {0x21000203, 0x21000302, 0x21000402, 0x21000106}
local shortcut_herb = 0x21000106

-- What the player finds once the battle is made: an item made in a battle is appraised as the run
-- knows its kind, so this iron sword, of a kind the run has not met, comes unappraised (the kit
-- above, made before the battle, is known). Its record, like the potion's, has the console's battle
-- dump list it, under the name the player knows it by.
local ruins_finds = {0x21000201}

-- Orilan goes into the ruins with the player: she joins the companions and stands in the party
-- that a battle brings along, beside the player from the first turn.
local ruins_companion = 0x10000010

-- One battle on the first floor of the caves, with fixed seeds so that every run lays the same
-- floor: made, filled (_global's trial_battle_floor) and marked initialised. The party goes in
-- with its kit when `kit` is set. The log tells whether the resources of an earlier battle are
-- still kept for this one ("btl_backuped_resource").
local function make_battle(setup, kit)
  DAT_SetSigned(8, 0x2F6B1C01)
  DAT_SetSigned(9, 0x11D0A3B5)
  DAT_SetSigned(10, 0x5EED0055)
  DAT_SetSigned(11, 0x0BA77E55)
  if BTL_AddExistPlayer then
    BTL_AddExistPlayer(10)
  end
  if BTL_AddValet and BTL_SetValetActive then
    local _, joined = BTL_AddValet(ruins_companion)
    BTL_SetValetActive(ruins_companion, true)
    print("trial: companion " .. tostring(joined))
    -- She joins at her record's own level; the log tells it with what she lacks of the next.
    print("trial: companion level " .. BTL_GetValetLevel(ruins_companion) .. " of "
      .. BTL_GetValetMinLevel(ruins_companion) .. ", " .. BTL_GetRemainExp(ruins_companion) .. " to the next")
  end
  if kit then
    for _ = 1, herbs_in_kit do
      if _DAT_MakeItem(herb) and DAT_CanAddItem() == 0 then
        DAT_AddItem()
      end
    end
    for _, id in ipairs(ruins_kit) do
      if _DAT_MakeItem(id) and DAT_CanAddItem() == 0 then
        DAT_AddItem()
      end
    end
    _BTL_SetShortcut(10, 0, shortcut_herb)
  end
  print("trial: battle " .. setup.name .. " made " .. tostring(_BTL_Initialize(setup.escapable)))
  print("trial: battle backup " .. type(btl_backuped_resource))
  words_open = setup.placed == true
  trial_battle_floor(setup.enemy, setup.level, setup.cells, setup.filled, setup.boss)
  if setup.find and _DAT_MakeItem(rubble_find) then
    print("trial: find " .. tostring(_BTL_AddSelectItem(setup.find[1], setup.find[2])))
  end
  if setup.placed then
    print("trial: placed enemies " .. tostring(_BTL_AddInitialEnemy(0, 2)))
    print("trial: placed stops " .. tostring(BTL_AddInitialStop()))
    print("trial: dead time " .. tostring(BTL_GetDeadTime()))
  end
  if kit then
    for _, id in ipairs(ruins_finds) do
      if _DAT_MakeItem(id) and DAT_CanAddItem() == 0 then
        DAT_AddItem()
      end
    end
  end
  BTL_Initialized()
end

-- Shows and runs the battle; the label waits beneath it until it has a result, which it logs.
local function play_battle()
  -- The battle's process draws only when visible; its draw also tells when the battle is over.
  BTL_SetVisible(true)
  print("trial: battle run " .. tostring(_BTL_Run()))
  coroutine.yield()
  local result = BTL_GetLatestResult()
  print("trial: battle result " .. result)
  -- A walked exit's value is its stop's code, as the console's win records it.
  print("trial: battle value " .. tostring(BTL_GetLatestValue()))
  return result
end

-- The ruins' battle: made (or restored), run, and released with its result. It starts at a save
-- point: a save taken during the battle replays from here, and the battle comes back as it was
-- saved instead of a new one. After an escape from a battle that has one, the way back leads
-- through the next hall: its battle is made while the first is still held, so it finds the first
-- one's resources kept for it; releasing the last battle lets them go.
local function run_battle(setup)
  _save("The ruins", "", 0)
  if BTL_HasRestore() and BTL_RestoreData() then
    print("trial: battle restored")
  else
    make_battle(setup, true)
  end
  local result = play_battle()
  if result == 1 and setup.after_escape then
    make_battle(setup.after_escape, false)
    result = play_battle()
  end
  _BTL_Release()
  return result
end

-- The ruins: a page and the choice of the enemy, then the battle in a label of its own
-- ("ruins_battle"), which comes back here with its result: the victory page (result 4), the defeat
-- page (result 3) or, after an escape, the page of the way back; the road goes on to the hub.
local ruins_setup = nil
local ruins_result = nil
local ruins_word_before = nil

-- Whether the bag still holds a healing potion or the healing herb: each is looked for by a
-- model made for it; the log names what is left after the battle.
local function herbs_left()
  for _, id in ipairs({herb, shortcut_herb}) do
    if _DAT_MakeItem(id) and DAT_FindItem() then
      return "some"
    end
  end
  return "none"
end

scenes.ruins = function()
  window_look()
  _layer("trial_night", "GATE")
  local result = ruins_result
  ruins_result = nil
  if result == nil then
    page(9, "Orilan", "Something stirs between the stones.", "Shall we face it?")
    print("trial: ruins choice")
    _select(1, false, 0, "Face the stray", "Face the warden", "Look around", "Search the hall",
            "Brave the nightmare", "Pick through the rubble")
    coroutine.yield()
    ruins_setup = ruins_battles[GetVar("Result")] or ruins_battles[0]
    if ruins_setup.difficulty then
      SetVar("Difficulty", ruins_setup.difficulty)
      print("trial: difficulty " .. tostring(GetVar("Difficulty")))
    end
    return "j", "", "ruins_battle"
  end
  print("trial: herbs left " .. herbs_left())
  -- A word a defeat granted comes back in "BtlArg0" (its text id) as the notice runs.
  local word = GetVar("BtlArg0")
  if word ~= nil and word ~= 0 and word ~= ruins_word_before then
    print("trial: word " .. tostring(word))
    page(10, nil, "A word stays with you from the battle.")
  end
  if result == 4 then
    page(11, "Orilan", "It fell. The way through the ruins is open.")
  elseif result == 3 then
    page(12, "Orilan", "Hold on... we will carry you back to the gate.")
  else
    page(13, nil, "You leave the ruins behind.")
  end
  return "j", "", "hub"
end

-- The ruins' battle: its save point comes first, so that a load during the battle enters here
-- (with the scene's look set again) and restores it.
scenes.ruins_battle = function()
  window_look()
  _layer("trial_night", "GATE")
  ruins_word_before = GetVar("BtlArg0")
  ruins_result = run_battle(ruins_setup or ruins_battles[GetVar("Result")] or ruins_battles[0])
  return "j", "", "ruins"
end

-- The hub outside the ruins: the shop, the storage and the barn as counters, and the camp (kind
-- 1), whose Save and Load commands end it with "Result" 1 and 2 and open the save or load menu.
-- Every return to the hub's choice is a save point, and so is the camp's Save: a save holds what
-- the visits changed, and a load comes back to the hub's choice. The first arrival brings the
-- purse and the companion the counters deal with. "Continue" goes on to dusk and the ending.
local hub_rows = {
  {"Visit the shop", 2, {1, 0xFF000002}},
  {"Visit the storage", 4},
  {"Visit the barn", 7},
  {"Rest at the camp", 1},
}
local hub_purse = 8000
local hub_companion = 0x10000003

scenes.hub = function()
  if GetVar("TrialHub") ~= 1 then
    SetVar("TrialHub", 1)
    DAT_SetSigned(3, hub_purse)
    if BTL_AddValet then
      local _, joined = BTL_AddValet(hub_companion)
      print("trial: hub companion " .. tostring(joined))
    end
  end
  window_look()
  _layer("trial_bg", "BG")
  -- The ruins' night picture goes: a layer of no file would be a black plane over the backdrop.
  _clear("GATE")
  _stand("", 1, 0.5)
  visit_rows(hub_rows, "Continue", "hub row", function()
    _save("The hub", "", 0)
    print("trial: hub")
  end, function(row, result)
    -- The camp's Save and Load: the save holds the hub as the camp left it.
    if row[2] == 1 and result == 1 then
      _save("The hub", "", 0)
      _SaveMenu()
      coroutine.yield()
    elseif row[2] == 1 and result == 2 then
      _LoadMenu()
      coroutine.yield()
    end
  end)
  print("trial: hub left")
  dusk()
  return "j", "", "ending"
end

-- The ending: the staff roll over music 2; the label waits beneath the roll, then the title
-- comes back.
scenes.ending = function()
  if _SceneRelease then
    _SceneRelease()
  end
  print("trial: staff roll")
  _playmusic(2, 0, 100)
  _BeginStaffroll("staffroll.dat", true)
  coroutine.yield()
  print("trial: staff roll ended")
  _stopmusic()
  return "j", "", "restart"
end

-- A unit's defeat in a battle asks the script for its scene: "kill" for an enemy killed, "seize"
-- for one captured or taken away. The trial shows nothing and only names the unit and the result
-- in the log.
local function defeat_scene(kind)
  return function()
    print("trial: " .. kind .. " " .. tostring(GetVar("BtlParam")) .. " result " .. tostring(GetVar("BtlResult")))
    return "r"
  end
end
scenes.kill = defeat_scene("kill")
scenes.seize = defeat_scene("seize")

-- The notice of a capture or of a word a defeat granted asks for its light; the trial shows none
-- and names it in the log.
scenes.capture = function()
  print("trial: light capture")
  return "r"
end

-- The title items' labels: each runs above the title, which rests meanwhile, and wakes it up
-- again with ActiveMouse when it returns; "Result" holds the item's value.
scenes.title_select = function()
  local choice = GetVar("Result")
  print("trial: title item " .. choice)
  if choice == 1 then
    ExitTitle()  -- New Game: the title's next update ends it and the story begins beneath it
  elseif choice == 2 then
    if _LoadMenu then
      _LoadMenu()
    end
  elseif choice == 3 then
    SetTitleMode(1)
    SetTitlePage(1)
    build_title("gallery")
  end
  ActiveMouse()
  return "r"
end

scenes.gallery_select = function()
  local choice = GetVar("Result")
  print("trial: gallery item " .. choice)
  if choice == 1002 then
    NextTitlePage()
    build_title("gallery")
  elseif choice == 9 then
    build_title("top")
  elseif gallery[choice] then
    -- An entry of several pictures asks which one in the "me" menu; one picture shows at once.
    gallery_entry = choice
    _MeMenu(choice, gallery[choice].rows)
  end
  ActiveMouse()
  return "r"
end

-- The "me" menu's choice ("Result" is its row): the picture fills the screen until a click.
scenes._mecall = function()
  local entry = gallery[gallery_entry]
  local picture = entry and entry.pictures[GetVar("Result") + 1]
  print("trial: gallery view " .. (picture or "none"))
  if picture then
    _layer(picture, "BG")
    _name("")
    _page(-1, false)  -- not a page of the story: it is not marked read
    coroutine.yield()
  end
  ActiveMouse()
  return "r"
end

function _trial_exist_(label)
  return scenes[label] ~= nil
end

function _trial_jump_(label)
  if scenes[label] then
    threads[label] = coroutine.create(scenes[label])
  end
end

function _trial_loop_(label)
  if threads[label] == nil then
    _trial_jump_(label)
  end
  local thread = threads[label]
  if thread == nil or coroutine.status(thread) == "dead" then
    return nil, nil, nil
  end
  running_label = label
  local ok, command, script, next_label = coroutine.resume(thread)
  if not ok then
    error(command)
  end
  return command, script, next_label
end
