# Sourced by test scripts that run under ctest: makes sure the Wine session of
# $KESTREL_WINE_ROOT is up and exports its settings and display. The session is
# shared with the other tests and stopped by the test run, not here.
_kestrel_wine_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$_kestrel_wine_dir/wine-session.sh" start "$KESTREL_WINE_ROOT" || exit 1
. "$_kestrel_wine_dir/wine-env.sh"
export DISPLAY=$(cat "$KESTREL_WINE_ROOT/display")
