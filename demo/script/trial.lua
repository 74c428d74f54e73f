-- The demo scenario "trial": a background, music, pages with a speaker and her standing picture,
-- one voiced page, a save point, a new background wiped in through a rule picture, a two-way
-- choice leading to different pages and a closing page.
--
-- Each label is a coroutine: a page ends with _page and yields, so the loop function answers
-- "wait" and the script process holds the script until the player reads on; a choice shows the
-- menu and yields until the player decided ("Result" holds the row).

local scenes = {}
local current_label = nil
local current = nil

local page_number = 0

-- A page: speaker (or nil), the text lines, then the page end; the script waits for the player.
-- Each page names itself in the log, so a run can be followed there.
local function page(speaker, ...)
  page_number = page_number + 1
  print("trial: page " .. page_number .. " " .. (current_label or ""))
  _name(speaker or "")
  for _, line in ipairs({...}) do
    _text(line)
  end
  _page()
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

scenes.top = function()
  window_look()
  _layer("trial_bg", "BG")
  _playmusic(1, 2, 100)
  page(nil, "A grey morning over the camp.", "The wind carries the smell of rain.")
  -- Orilan steps in at the centre of the stage.
  _stand("s_orilan1", 2, 0.5)
  page("Orilan", "You are awake at last.", "We leave for the ruins today.")
  -- She smiles: the variant takes the picture's place.
  _stand("s_orilan2", 1, 0.4)
  _playvoice("Or_0001")
  page("Orilan", "Listen. Do you hear it too?")
  return "j", "", "crossroads"
end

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
  page(nil, "The road splits before the old gate.")
  print("trial: choice")
  _select(1, false, 0, "Take the left road", "Take the right road")
  coroutine.yield()
  print("trial: chose " .. GetVar("Result"))
  if GetVar("Result") == 1 then
    page("Orilan", "The right road, then.", "It runs along the river.")
  else
    page("Orilan", "The left road climbs the hill.", "We will see the ruins from there.")
  end
  _stand("", 1, 0.5)
  page(nil, "The trial ends here. Thank you for playing.")
  return nil
end

scenes.restart = scenes.top

function _trial_exist_(label)
  return scenes[label] ~= nil
end

function _trial_jump_(label)
  current_label = label
  current = coroutine.create(scenes[label])
end

function _trial_loop_(label)
  if label ~= current_label or current == nil then
    _trial_jump_(label)
  end
  if coroutine.status(current) == "dead" then
    return nil, nil, nil
  end
  local ok, command, script, next_label = coroutine.resume(current)
  if not ok then
    error(command)
  end
  return command, script, next_label
end
