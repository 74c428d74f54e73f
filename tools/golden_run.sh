# Shared by the tools' golden scripts (sourced, not run).
#
# golden_run LABEL OUT ERR COMMAND...: runs COMMAND with its standard output, carriage returns
# removed, into OUT and its standard error into ERR ("-" leaves it where it goes). A run that ends
# abnormally is named with LABEL and its exit code (Wine on a loaded machine has ended a finished
# program now and then) and tried once more; returns 1 when both runs failed.
golden_run() {
  local label=$1 out=$2 err=$3 code try
  shift 3
  for try in 1 2; do
    code=0
    if [ "$err" = - ]; then
      "$@" > "$out.raw" || code=$?
    else
      "$@" > "$out.raw" 2> "$err" || code=$?
    fi
    if [ "$code" = 0 ]; then
      tr -d '\r' < "$out.raw" > "$out"
      rm -f "$out.raw"
      return 0
    fi
    echo "$label ended with exit code $code (run $try)"
  done
  return 1
}

# golden_check NAME PRODUCED GOLDEN: compares a produced text with its golden and names the
# difference; with UPDATE_GOLDEN=1 the golden is rewritten from the produced text instead.
# Returns 1 when they differ.
golden_check() {
  if [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
    cp "$2" "$3"
  elif ! diff -u "$3" "$2"; then
    echo "$1: differs from its golden"
    return 1
  fi
}

# golden_picture SHOT GOLDEN_DIR PICTURE OUT_DIR: with UPDATE_GOLDEN=1 the shot becomes the
# golden GOLDEN_DIR/PICTURE; otherwise it is kept as OUT_DIR/PICTURE and the pair (golden, shot,
# as Windows paths) joins the array `pairs` for one compare at the end (golden_compare).
golden_picture() {
  if [ "${UPDATE_GOLDEN:-0}" = 1 ]; then
    cp "$1" "$2/$3"
  else
    cp "$1" "$4/$3"
    pairs+=("Z:${2//\//\\}\\$3" "Z:${4//\//\\}\\$3")
  fi
}

# golden_compare WHAT COMMAND...: compares the collected `pairs` with COMMAND (a tool's compare
# command; the pairs follow it) unless the goldens are being rewritten; names WHAT and returns 1
# when some differ.
golden_compare() {
  local what=$1
  shift
  if [ "${UPDATE_GOLDEN:-0}" != 1 ] && [ ${#pairs[@]} -gt 0 ] && ! "$@" "${pairs[@]}"; then
    echo "$what differ from their goldens (difference pictures: *.diff.png beside them)"
    return 1
  fi
}

# bad_scenario LABEL ERR PATTERN COMMAND...: runs COMMAND, which must refuse its input as a bad
# scenario (exit 2) and name the place: its standard error goes to ERR and must match the grep
# PATTERN. Names what went wrong with LABEL; returns 1 then.
bad_scenario() {
  local label=$1 err=$2 pattern=$3 code=0
  shift 3
  "$@" > "$err.out" 2> "$err" || code=$?
  # A wrong end shows what the program (and Wine) wrote, so one seen once under load names its cause.
  if [ "$code" != 2 ]; then
    echo "$label: exit $code, expected 2; it wrote:"
    tail -n 20 "$err.out" "$err"
    return 1
  fi
  grep -q "$pattern" "$err" || { echo "$label: the place is not named"; cat "$err"; return 1; }
}
