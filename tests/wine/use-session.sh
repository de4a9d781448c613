# Sourced by scripts that run Windows programs on their own (demo, benchmark):
# joins the Wine session of $KESTREL_WINE_ROOT and stops it when the script exits.
. "$(dirname "${BASH_SOURCE[0]}")/join-session.sh"
trap '"$_kestrel_wine_dir/wine-session.sh" stop "$KESTREL_WINE_ROOT" >/dev/null 2>&1' EXIT
