#include "system/guarded_call.h"

#include <windows.h>

// The compiler offers no structured exception handling, so the guard is a
// small function of its own in assembly that registers a handler with the
// system the way compiled "__try" code does: on x86_64 through the function's
// unwind information, on i686 through the handler chain at fs:[0]. Both
// handlers let the system unwind the faulting frames (running their clean-up
// handlers) and resume in the guard, which returns 0. Faults that the called
// code handles itself never reach it.

extern "C" {
int KestrelGuardedCall(void* entry);
void KestrelGuardedCallFaulted();
}

#if defined(__x86_64__)

extern "C" EXCEPTION_DISPOSITION KestrelGuardedCallHandler(EXCEPTION_RECORD* record, void* frame,
                                                           CONTEXT*, DISPATCHER_CONTEXT* dispatch) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    // Does not return: the guard's frame continues at its fault exit.
    RtlUnwindEx(frame, reinterpret_cast<void*>(&KestrelGuardedCallFaulted), record, nullptr,
                dispatch->ContextRecord, dispatch->HistoryTable);
    return ExceptionContinueSearch;
}

// 40 bytes: the callee's 32-byte home area, and the return address's 8 bytes
// made up to a 16-byte aligned stack at the call. The nop keeps the return
// address inside the guarded range when the callee's frame is unwound.
asm(R"(
    .text
    .globl KestrelGuardedCall
    .def KestrelGuardedCall; .scl 2; .type 32; .endef
    .seh_proc KestrelGuardedCall
KestrelGuardedCall:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    .seh_handler KestrelGuardedCallHandler, @except
    .text
    call *%rcx
    nop
    movl $1, %eax
    jmp 1f
    .globl KestrelGuardedCallFaulted
KestrelGuardedCallFaulted:
    xorl %eax, %eax
1:
    addq $40, %rsp
    ret
    .seh_endproc
)");

#elif defined(__i386__)

// The registration record (previous record, handler) lies on the guard's
// stack right below the saved ebx, esi and edi, 20 bytes below ebp. The
// handler unwinds the frames above it, which leaves that record at the head
// of the chain, then resumes the guard with its own esp and ebp. The fault
// exit and the normal exit both take esp from ebp, so a callee that popped
// arguments it was never given (a stdcall mismatch) does no harm either. The
// linker writes no table of safe handlers for this program (it has no load
// configuration), so the system accepts a handler in its image.
asm(R"(
    .text
    .globl _KestrelGuardedCall
    .def _KestrelGuardedCall; .scl 2; .type 32; .endef
_KestrelGuardedCall:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushl $_KestrelGuardedCallHandler
    pushl %fs:0
    movl %esp, %fs:0
    call *8(%ebp)
    movl $1, %eax
    jmp 1f
    .globl _KestrelGuardedCallFaulted
_KestrelGuardedCallFaulted:
    xorl %eax, %eax
1:
    leal -20(%ebp), %esp
    popl %ecx
    movl %ecx, %fs:0
    addl $4, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

    .def _KestrelGuardedCallHandler; .scl 3; .type 32; .endef
_KestrelGuardedCallHandler:
    movl 4(%esp), %eax
    testl $6, 4(%eax)
    jnz 2f
    pushl $0
    pushl %eax
    pushl $3f
    pushl 20(%esp)
    call _RtlUnwind@16
3:
    movl 8(%esp), %esp
    leal 20(%esp), %ebp
    jmp _KestrelGuardedCallFaulted
2:
    movl $1, %eax
    ret
)");

#else
#error "the guard is written for x86_64 and i686"
#endif

bool CallGuarded(void* entry) { return KestrelGuardedCall(entry) != 0; }
