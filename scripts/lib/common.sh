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

# build_tree DIR [cmake options...]: configures (once) and builds with warnings as errors.
build_tree() {
  local dir="$1"
  shift
  cmake -S "$repo_root" -B "$repo_root/$dir" -G Ninja -DTUNDRALUX_WERROR=ON "$@" >/dev/null
  cmake --build "$repo_root/$dir"
}
