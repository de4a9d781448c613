# Shared settings of the Wine harness: a private prefix and a private X display
# inside the build folder, never in the user's home. Sourced, not run.
: "${KESTREL_WINE_ROOT:?KESTREL_WINE_ROOT must name the wine folder of a build}"
export WINEPREFIX="$KESTREL_WINE_ROOT/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
KESTREL_WINE=/usr/lib/wine/wine64
KESTREL_WINESERVER=/usr/lib/wine/wineserver64
[ -x "$KESTREL_WINESERVER" ] || KESTREL_WINESERVER=/usr/lib/wine/wineserver
