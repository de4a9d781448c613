/* The runtime and the uninstaller have no exceptions and no start-up that
   would register unwind tables, so the tables that libgcc's helpers bring
   along are never read: leave them out of the program. */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame*) }
}
INSERT BEFORE .text;
