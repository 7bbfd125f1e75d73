#!/usr/bin/env bash
# Makes the Wine prefix that WINEPREFIX names, once, and sets its ShowDotFiles to "Y", so that a
# file there is hidden only where its attributes say so, as on Windows, and not for the dot that
# starts its name.
#   show_dot_files_prefix.sh EMULATOR...
set -euo pipefail
emulator=("$@")
export WINEDEBUG=-all
[ -f "$WINEPREFIX/system.reg" ] || "${emulator[@]}" wineboot --init
"${emulator[@]}" reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f
