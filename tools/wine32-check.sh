#!/usr/bin/env bash
# Whether this machine runs 32-bit Windows programs under Wine (the shipped marovel_4.exe is one):
#   tools/wine32-check.sh     exit 0: it does; 77: this machine cannot run 32-bit code at all (its
#                             kernel refuses 32-bit executables: no i386 emulation, as in some
#                             virtual machines), nothing to install will change that; 1: Debian's
#                             32-bit Wine is missing (tools/setup.sh installs it)
# Wine runs a 32-bit program through its 32-bit loader, a 32-bit Linux program of its own.
set -u
loader=/usr/lib/wine/wine
if [ ! -x "$loader" ]; then
  echo "wine32-check: $loader is missing: Debian's 32-bit Wine (wine32) is not installed; run tools/setup.sh" >&2
  exit 1
fi
if ! out=$("$loader" --version 2>&1); then
  case "$out" in
    *"Exec format error"*|*"cannot execute binary file"*)
      echo "wine32-check: this machine's kernel refuses 32-bit executables ($loader: Exec format error):" \
        "no 32-bit program can run here, under Wine or not" >&2
      exit 77 ;;
  esac
  echo "wine32-check: $loader --version failed: $out" >&2
  exit 1
fi
exit 0
