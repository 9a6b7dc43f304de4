# Shared by the scripts that run Windows programs: Wine's 64-bit loader with its debug output
# off, in a fresh prefix of its own in a temporary folder.
# shellcheck shell=bash

wine_loader=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver

# The environment every Wine run gets; the prefix is set by make_wine_prefix.
wine_environment() {
  export WINEDEBUG=-all
  export WINELOADER="$wine_loader"
  # No installer prompts for the .NET and HTML engines the programs do not use.
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# make_wine_prefix DIR: a fresh prefix in DIR/prefix, exported as WINEPREFIX. The X11 driver
# manages no window: without a window manager managed windows stall two seconds on destruction
# and only a focused one sees keys.
make_wine_prefix() {
  wine_environment
  export WINEPREFIX="$1/prefix"
  DISPLAY= "$wine_loader" wineboot -i >/dev/null 2>&1
  DISPLAY= "$wine_loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1
  "$wine_server" -w
}

# Ends every Wine process of the prefix and its server.
stop_wine() {
  [[ -n "${WINEPREFIX:-}" ]] || return 0
  "$wine_server" -k 2>/dev/null || true
  "$wine_server" -w 2>/dev/null || true
}
