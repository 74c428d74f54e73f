#!/usr/bin/env bash
# Makes the folder a Windows player unzips and runs, and its zip:
#   build/package/marovel_4/       the 32-bit program, the demo data as it ships, README.txt
#   build/package/marovel_4.zip    that folder
#   build/package/marovel_4.debug  the program's symbols (kept for crash reports, not shipped)
# then checks it: the program is small, carries a link to its symbols and imports only system
# DLLs and D3DX 9. The data is build/x86_64/release_data as it is; the game-window test
# ShippedData starts the game on that folder and fails when a file it asks for is missing.
#   tools/package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builds=${MAROVEL_BUILD_ROOT:-$root/build}
"$root/tools/setup.sh" >/dev/null
# The x86_64 build runs the data tools under Wine and lays the data out; i686 is the program.
"$root/tools/build.sh" x86_64 --target release_data
"$root/tools/build.sh" i686

out=$builds/package
folder=$out/marovel_4
exe=$builds/i686/app/marovel_4.exe
data=$builds/x86_64/release_data
rm -rf "$folder" "$out/marovel_4.zip"
mkdir -p "$folder"
cp "$exe" "$folder/"
cp "$builds/i686/app/marovel_4.debug" "$out/"
cp -r "$data/." "$folder/"
# Windows line ends, so Notepad shows the lines.
sed 's/$/\r/' "$root/tools/package_readme.txt" > "$folder/README.txt"
(cd "$out" && cmake -E tar cf marovel_4.zip --format=zip marovel_4)

fail() { echo "package: $*" >&2; exit 1; }
# The program with its symbols runs to hundreds of megabytes; without them it is a few.
size=$(stat -c %s "$folder/marovel_4.exe")
[ "$size" -lt $((32 * 1024 * 1024)) ] || fail "marovel_4.exe is $size bytes; the symbols were not split off"
i686-w64-mingw32-objdump -h "$folder/marovel_4.exe" | grep -q '\.gnu_debuglink' ||
  fail "marovel_4.exe carries no debug link to marovel_4.debug"
# Windows has these DLLs in its system folder; D3DX 9 comes with the DirectX runtime. Anything
# else (a MinGW runtime DLL, lua5.1.dll) would stop the program on a player's machine.
system_dlls=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
  comctl32.dll comdlg32.dll shlwapi.dll imm32.dll dwmapi.dll winmm.dll wininet.dll wintrust.dll
  crypt32.dll ws2_32.dll version.dll gdiplus.dll msvcrt.dll d3d9.dll dsound.dll dinput8.dll
  xinput9_1_0.dll msacm32.dll uxtheme.dll setupapi.dll hid.dll bcrypt.dll ntdll.dll secur32.dll
  userenv.dll iphlpapi.dll mlang.dll urlmon.dll wbemuuid.dll "
imports=$(i686-w64-mingw32-objdump -p "$folder/marovel_4.exe" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)
for dll in $imports; do
  case " $(echo $system_dlls) d3dx9_43.dll " in
    *" $dll "*) ;;
    *) fail "marovel_4.exe imports $dll, which is neither a system DLL nor d3dx9_43.dll" ;;
  esac
done
echo "$imports" | grep -qx d3dx9_43.dll || fail "marovel_4.exe does not import d3dx9_43.dll; is it the game?"
listed=$(cmake -E tar tf "$out/marovel_4.zip" | grep -vc '/$' || true)
files=$(find "$folder" -type f | wc -l)
[ "$listed" -eq "$files" ] || fail "the zip holds $listed files, the folder $files"
echo "package: $folder ($((size / 1024)) KiB program, $files files) and $out/marovel_4.zip"
