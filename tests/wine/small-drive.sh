# Sourced by the full-disk tests: a really small drive in the Wine prefix.
#   use_small_drive SIZE LETTER [PATH...]
# mounts a tmpfs of SIZE at $work/small, joins the Wine session of
# $KESTREL_WINE_ROOT and maps the tmpfs into its prefix as drive LETTER. When
# the script exits, the drive, the mount, $work and each PATH are removed.
# Exits 77 (skipped) where this machine does not allow mounting.
_kestrel_small_drive_wine=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

use_small_drive() {
    local size=$1 letter=$2
    shift 2
    mkdir -p "$work/small"
    if ! mount -t tmpfs -o size="$size" tmpfs "$work/small" 2>/dev/null; then
        echo "skipped: cannot mount a small file system here"
        exit 77
    fi
    . "$_kestrel_small_drive_wine/join-session.sh"
    _kestrel_small_drive="$WINEPREFIX/dosdevices/$letter:"
    _kestrel_small_drive_extra=("$@")
    trap '_kestrel_small_drive_cleanup' EXIT
    ln -sfn "$work/small" "$_kestrel_small_drive"
}

_kestrel_small_drive_cleanup() {
    rm -f "$_kestrel_small_drive"
    umount -l "$work/small" 2>/dev/null
    rm -rf "$work" "${_kestrel_small_drive_extra[@]}"
}
