#!/usr/bin/env bash
# Can this machine run 32-bit Windows programs under Wine? Wine's 64-bit
# launcher starts them through its 32-bit loader, an i386 Linux program that
# this kernel runs only through qemu registered with binfmt_misc
# (scripts/install-deps.sh sets that up). Exits 0 when everything is in place,
# otherwise prints the reason and exits 1.
binfmt=/proc/sys/fs/binfmt_misc
why=
if ! mountpoint -q "$binfmt"; then
    why="binfmt_misc is not mounted on $binfmt"
elif [ ! -e "$binfmt/qemu-i386" ]; then
    why="no qemu-i386 entry in binfmt_misc"
elif [ "$(head -n 1 "$binfmt/qemu-i386")" != enabled ]; then
    why="the qemu-i386 entry of binfmt_misc is disabled"
elif [ ! -x /usr/lib/wine/wine ]; then
    why="wine32:i386 is not installed (no /usr/lib/wine/wine)"
fi
[ -z "$why" ] && exit 0
echo "$why"
exit 1
