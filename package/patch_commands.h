// Rebuilding a file from a patch: the command block says which bytes come
// from the literal block and which are copied from the old file (the
// source). Plain logic over two blocks in memory, a source reader and an
// output sink, so that the runtime gives it files and tests give it memory.
//
// The format trusts nothing it cannot check, so this does: a command that
// runs past its block, a literal run past the literal bytes, a copy outside
// the source and output beyond the sink's limit each stop the rebuild with
// their own result before anything outside the blocks or the source is read
// and before the excess is handed to the sink.
#pragma once
#include <stdint.h>

struct PatchBlocks {
    const uint8_t* commands;
    uint32_t commandLength;
    const uint8_t* literals;
    uint32_t literalLength;
};

// The old file. `read` fills `buffer` with `length` bytes from `position`
// (always inside `size`); false when that fails.
struct PatchSource {
    void* context;
    uint32_t size;
    bool (*read)(void* context, uint32_t position, void* buffer, uint32_t length);
};

// Where the rebuilt bytes go, in order. `limit` is the most that may be
// produced (the entry's file size). `append` returns false when the bytes
// could not be taken. `commandDone`, when given, is called after each
// command; false stops the rebuild (the installation was cancelled).
struct PatchSink {
    void* context;
    uint32_t limit;
    bool (*append)(void* context, const void* data, uint32_t length);
    bool (*commandDone)(void* context);
};

enum PatchResult : int {
    kPatchOk = 0,
    kPatchCommandCut,        // a command, its copy length or its delta runs past the block
    kPatchNoLiterals,        // a literal run when the literal block is empty
    kPatchLiteralsCut,       // a literal run past the end of the literal block
    kPatchCopyOutside,       // a copy that starts or ends outside the source
    kPatchTooLong,           // more output than the sink's limit
    kPatchSourceUnreadable,  // the source's read failed
    kPatchAppendFailed,      // the sink's append failed
    kPatchStopped,           // commandDone asked to stop
};

// Runs every command. `copyBuffer` holds kPatchMaxCopy bytes. `produced`
// (optional) receives the number of bytes handed to the sink.
int RunPatchCommands(const PatchBlocks& blocks, const PatchSource& source, const PatchSink& sink,
                     uint8_t* copyBuffer, uint32_t* produced);
