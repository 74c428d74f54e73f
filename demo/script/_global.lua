-- The demo's global script: loaded at every start of the script engine. The hooks the engine
-- calls at start-up and at every variable reset, and the game-data set-up the battle system asks
-- the scripts for.

-- Every engine start (a new Lua state).
function reload()
end

-- Once per run of the program.
function init()
end

-- A fresh variable state; new_game is true for a new game.
function initialized(new_game)
  SetVar("MusicNo", 0)
  -- The memory variables, shared by every save, stand among a new game's variables with the
  -- values they have, as they do after a load: a game saved, loaded and saved again writes the
  -- same variables.
  for _, name in ipairs({"SystemFlag", "CompleteFlag", "MazeClear", "MazeID"}) do
    SetVar(name, GetVar(name))
  end
end

-- A saved game was loaded; the scenario restarts at its save point next.
function load_init()
  print("trial: loaded")
end

-- The voices of the save, load, restart and quit steps. A function that plays a voice answers
-- true; one that answers false, is missing or fails leaves the step its own sound. The restart
-- voice fails on purpose: the title still comes, with the fallback sound.
system_voice = {
  post_save = function()
    _playvoice("Me_0001")
    return true
  end,
  post_restart = function()
    return voice_that_is_not_there()
  end,
}

-- The party's spirit (MP) maximum at the start of a new game: one pip each in the battle's MP
-- panel, which holds eight.
function SpiritInit()
  return 8
end

-- The item slots of the bag at the start of a new game.
function ItemMaxInit()
  return 20
end

-- The storage of the camp: its slots at the start, the most it can grow to, and the slots each
-- storage expansion bought in a shop adds. The game reads three numbers: an answer of two would
-- leave the storage without a slot.
function DAT_GetStorageSettings()
  return 10, 40, 5
end

-- The floor of the trial's battle: the first floor of the caves (floor row 1, number 1, type 0),
-- the player with the active companions at the middle of a room, the enemy (a unit id and level;
-- the ruins' slime of level 1 when not given) and the exit stop (a stop that asks whether to leave the
-- floor), both anywhere unless `cells` places
-- them ({enemy = {x, y}, exit = {x, y}}, cells as the script counts them). With `filled` the enemy
-- stands as the floor's boss, the floor gets its own stops, traps and items, and the camera frames
-- the boss before it comes back to the player; with `boss` alone it stands as the boss on a floor
-- left as it is. The battle page calls it after making the battle and before running it; each
-- step names its result in the log.
function trial_battle_floor(enemy, level, cells, filled, boss)
  local anywhere = {-2147483648, -2147483648}
  local enemy_cell = cells and cells.enemy or anywhere
  local exit_cell = cells and cells.exit or anywhere
  DAT_SetSigned(7, 1)
  DAT_SetSigned(6, 1)
  DAT_SetSigned(18, 1)
  print("trial: floor " .. tostring(_BTL_LoadStratum(true)))
  print("trial: player " .. tostring(_BTL_SetPlayer(-2147483648, -2147483648, -1)))
  local strong = (filled or boss) and 1 or 0
  print("trial: enemy " .. tostring(_BTL_AddAnyUnit(enemy or 0x11000050, enemy_cell[1], enemy_cell[2], 8, level or 1, strong)))
  -- The exit stop carries the exit's code (the lowest integer plus 3), the battle's value when
  -- the player leaves by it.
  print("trial: exit stop " .. tostring(_BTL_AddAnyUnit(1016, exit_cell[1], exit_cell[2], 4, -2147483645, 0)))
  if filled then
    print("trial: stops " .. tostring(BTL_AddInitialStop()))
    print("trial: traps " .. tostring(_BTL_AddInitialTrap(false, 0, 0, 0, {})))
    print("trial: items " .. tostring(BTL_AddInitialItem()))
    local nan = 0 / 0
    print("trial: look boss " .. tostring(_BTL_LookBoss(1, 0, 1, 0, nan, nan, nan, nan, nan, 1.0)))
    print("trial: look player " .. tostring(_BTL_LookPlayer(1.0)))
  end
end
