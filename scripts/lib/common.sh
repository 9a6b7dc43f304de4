# Shared by the scripts: install missing Debian packages, configure and build.
# shellcheck shell=bash

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Installs every package of the given lists (default scripts/packages.txt) not installed yet.
ensure_packages() {
  local missing=() package list
  local lists=("$@")
  [[ ${#lists[@]} -eq 0 ]] && lists=("$repo_root/scripts/packages.txt")
  for list in "${lists[@]}"; do
    while read -r package; do
      [[ -z "$package" || "$package" == \#* ]] && continue
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
    done < "$list"
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# configure_tree DIR [cmake options...]: configures DIR with warnings as errors.
configure_tree() {
  local dir="$1"
  shift
  cmake -S "$repo_root" -B "$repo_root/$dir" -G Ninja -DTUNDRALUX_WERROR=ON "$@" >/dev/null
}

# build_tree DIR [cmake options...]: configures and builds everything in DIR.
build_tree() {
  configure_tree "$@"
  cmake --build "$repo_root/$1"
}

# The Windows tree, cross-built with mingw-w64: scripts/build-windows and scripts/package
# share it. configure_windows_tree configures it (once); the callers build what they need.
configure_windows_tree() {
  configure_tree build-windows -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/mingw-w64-x86_64.cmake"
}

# check_system_dlls EXE...: fails unless each Windows program imports only DLLs that come with
# Windows (everything else is linked statically).
check_system_dlls() {
  local system_dlls="kernel32.dll user32.dll gdi32.dll opengl32.dll glu32.dll shell32.dll"
  system_dlls+=" ole32.dll oleaut32.dll msvcrt.dll advapi32.dll"
  local exe dll
  for exe in "$@"; do
    while read -r dll; do
      if [[ " $system_dlls " != *" ${dll,,} "* ]]; then
        echo "$exe imports $dll, which is not a system DLL" >&2
        return 1
      fi
    done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
  done
}
