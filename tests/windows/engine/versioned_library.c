/* A library that exists only for its version resource. */
int kestrel_versioned_library_marker = 1;
