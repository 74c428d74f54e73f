-- The operation guide's script functions called with right and wrong arguments. Returns what
-- the calls gave; a wrong argument must raise an error that names the function.
local function refused(f, ...)
  local ok, message = pcall(f, ...)
  if ok then
    error("a wrong argument was accepted")
  end
  return message
end

local results = {}

_BTL_SetOperationGuide(true)
_BTL_SetOperationGuide(true, 0.3, 0.5)
_BTL_SetOperationGuide(false, 0.5, 0.25)
_BTL_SetOperationGuide(true, 0.6)

results.header = _BTL_GetInputKeyText(323, 0)
results.confirm_pad = _BTL_GetInputKeyText(324, 3)
results.sprint = _BTL_GetInputKeyText(328, 2, 1)
results.stripped = _BTL_GetInputKeyText(332, 2, 0, true)
results.unbound = _BTL_GetInputKeyText(332, 3, 2, false)

results.show_number = refused(_BTL_SetOperationGuide, 1)
results.position_text = refused(_BTL_SetOperationGuide, true, "top")
results.one_too_many = refused(_BTL_SetOperationGuide, true, 0.5, 0.5, 1)
results.no_column = refused(_BTL_GetInputKeyText, 324)
results.row_text = refused(_BTL_GetInputKeyText, "row", 2)
results.strip_number = refused(_BTL_GetInputKeyText, 324, 2, 0, 1)

return results
