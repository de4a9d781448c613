/* The mark by which kestrel-pack knows a Kestrel setup runtime: a value of this
   name in the StringFileInfo block of the runtime's version resource, holding
   the runtime's version. The resource script includes this file too, so it
   holds preprocessor lines only. */
#ifndef KESTREL_RUNTIME_MARK_H
#define KESTREL_RUNTIME_MARK_H

#define KESTREL_RUNTIME_MARK "KestrelRuntime"

#endif
