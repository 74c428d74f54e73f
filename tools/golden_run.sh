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
