#!/usr/bin/env bash
# Prepares this machine to build and test the game: Debian packages, then static builds of the
# third-party libraries for both Windows targets (x86_64 for tests under Wine, i686 for shipping).
# Everything comes from Debian's archive. The libraries are built once per content of this script
# and the toolchain files and kept in a cache outside the repository, so a second run is quick.
#
#   tools/setup.sh            install what is missing, build the dependency cache
#   tools/setup.sh --prefix   print the dependency prefix (add /x86_64 or /i686)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${MAROVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/marovel_4}
key=$(cat "$root/tools/build-deps.sh" "$root"/cmake/toolchain-*.cmake | sha256sum | cut -c1-16)
deps="$cache/deps-$key"

if [ "${1:-}" = "--prefix" ]; then echo "$deps"; exit 0; fi

say() { printf '== %s\n' "$*"; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
# Installing needs root, directly or through sudo; without either, say what to run and stop.
need_root() {
  if [ "$(id -u)" = 0 ] || command -v sudo >/dev/null 2>&1; then return 0; fi
  if [ $# -gt 0 ]; then
    echo "setup: not root and no sudo; missing Debian packages: $*; run as root: apt-get install $*" >&2
  else
    echo "setup: not root and no sudo; add a deb-src line for Debian's archive to /etc/apt/sources.list and run again" >&2
  fi
  exit 1
}
apt_etc=${MAROVEL_APT_ETC:-/etc/apt}

# What Wine's programs load at run time: GL for Direct3D, X, fonts, sound. The shipped program is
# 32-bit, so Debian's 32-bit Wine (wine32) runs it with the i386 builds of the same libraries.
runtime=(
  libgl1 libglx-mesa0 libgl1-mesa-dri
  libx11-6 libxext6 libxrender1 libxrandr2 libxi6 libxcursor1 libxinerama1 libxcomposite1
  libxfixes3 libfreetype6 libfontconfig1 libasound2 libasound2-plugins
)
packages=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  nlohmann-json3-dev libtolua++5.1-dev googletest cmake ninja-build dpkg-dev ccache
  wine64 wine32:i386 wine fonts-wine xvfb xauth x11-apps netpbm
  "${runtime[@]}" "${runtime[@]/%/:i386}"
  sox vorbis-tools fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core valgrind
)

missing=()
# dpkg-query exits non-zero when any listed package is unknown: that is the case to handle.
# Each as name:architecture ("all" packages by name alone), so an amd64 library does not stand in
# for its i386 twin.
installed=" $( { dpkg-query -W -f='${Package}:${Architecture} ${Status}\n' "${packages[@]}" 2>/dev/null || true; } |
  awk '/ ok installed$/ { split($1, p, ":"); printf "%s %s ", $1, (p[2] == "i386" ? $1 : p[1]) }')"
for p in "${packages[@]}"; do
  case "$installed" in *" $p "*) ;; *) missing+=("$p") ;; esac
done
have_src=$(grep -rls '^Types:.*deb-src\|^deb-src' "$apt_etc/sources.list" "$apt_etc/sources.list.d/" 2>/dev/null || true)
if [ -z "$have_src" ]; then
  need_root "${missing[@]}"
  say "adding a deb-src entry for Debian's source packages"
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  as_root tee "$apt_etc/sources.list.d/marovel-src.sources" >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  updated=no
else
  updated=skip
fi
# The shipped program is 32-bit: Debian's 32-bit Wine (wine32) plays it, from the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  if [ "$(id -u)" != 0 ] && ! command -v sudo >/dev/null 2>&1; then
    echo "setup: not root and no sudo; the i386 architecture is missing${missing[*]:+, and Debian packages: ${missing[*]}};" \
      "run as root: dpkg --add-architecture i386 && apt-get update${missing[*]:+ && apt-get install ${missing[*]}}" >&2
    exit 1
  fi
  say "adding the i386 architecture for 32-bit Wine"
  as_root dpkg --add-architecture i386
  updated=no
fi
if [ ${#missing[@]} -gt 0 ] || [ "$updated" = no ]; then
  need_root "${missing[@]}"
  say "apt-get install ${missing[*]:-(source lists only)}"
  as_root apt-get update -q
  [ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

MAROVEL_DEPS_DIR="$deps" MAROVEL_DEPS_KEY="$key" MAROVEL_CACHE_DIR="$cache" exec "$root/tools/build-deps.sh"
