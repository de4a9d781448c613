# Sourced by scripts that run Windows programs themselves: starts the Wine
# session of $KESTREL_WINE_ROOT, exports its settings and display, and stops the
# session when the script exits.
_kestrel_wine_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$_kestrel_wine_dir/wine-session.sh" start "$KESTREL_WINE_ROOT"
trap '"$_kestrel_wine_dir/wine-session.sh" stop "$KESTREL_WINE_ROOT" >/dev/null 2>&1' EXIT
. "$_kestrel_wine_dir/wine-env.sh"
export DISPLAY=$(cat "$KESTREL_WINE_ROOT/display")
