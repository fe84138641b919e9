// The last-chance crash filter over the fatal signals.
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "signal_stack.h"
#include "win32_exception.h"

namespace {

const int kSignals[] = {SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

std::mutex g_installLock;
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_filter{nullptr};
std::atomic<long> g_filteringThread{0};  // the thread inside the filter, 0 for none
bool g_installed = false;
struct sigaction g_previous[kSignalCount];
// How far below the stack pointer a function's first touch of its new frame may land.
constexpr ULONG_PTR kStackProbeReach = 64 * 1024;

int SignalSlot(int sig)
{
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == sig)
            return i;
    return -1;
}

DWORD CodeFor(int sig, const siginfo_t* info)
{
    int code = info ? info->si_code : 0;
    switch (sig) {
    case SIGSEGV:
        return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
        return code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        switch (code) {
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTINV: return EXCEPTION_FLT_INVALID_OPERATION;
        case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default: return EXCEPTION_INT_DIVIDE_BY_ZERO;  // FPE_INTDIV and raised signals
        }
    default:
        return STATUS_FATAL_APP_EXIT;
    }
}

void FillContext(CONTEXT& ctx, EXCEPTION_RECORD& rec, const void* uc, int sig, const siginfo_t* info)
{
    const ucontext_t* u = static_cast<const ucontext_t*>(uc);
#if defined(__x86_64__)
    const greg_t* g = u->uc_mcontext.gregs;
    ctx.Edi = static_cast<DWORD_PTR>(g[REG_RDI]);
    ctx.Esi = static_cast<DWORD_PTR>(g[REG_RSI]);
    ctx.Ebx = static_cast<DWORD_PTR>(g[REG_RBX]);
    ctx.Edx = static_cast<DWORD_PTR>(g[REG_RDX]);
    ctx.Ecx = static_cast<DWORD_PTR>(g[REG_RCX]);
    ctx.Eax = static_cast<DWORD_PTR>(g[REG_RAX]);
    ctx.Ebp = static_cast<DWORD_PTR>(g[REG_RBP]);
    ctx.Eip = static_cast<DWORD_PTR>(g[REG_RIP]);
    ctx.SegCs = static_cast<DWORD_PTR>(g[REG_CSGSFS]) & 0xFFFF;
    ctx.EFlags = static_cast<DWORD_PTR>(g[REG_EFL]);
    ctx.Esp = static_cast<DWORD_PTR>(g[REG_RSP]);
    ctx.SegSs = (static_cast<DWORD_PTR>(g[REG_CSGSFS]) >> 48) & 0xFFFF;  // the kernel keeps ss in the top field
    if (sig == SIGSEGV) {
        // Page-fault error code: bit 1 a write, bit 4 an instruction fetch.
        greg_t err = g[REG_ERR];
        rec.ExceptionInformation[0] = (err & 0x10) ? 8 : (err & 0x2) ? 1 : 0;
    }
#elif defined(__aarch64__)
    ctx.Eip = static_cast<DWORD_PTR>(u->uc_mcontext.pc);
    ctx.Esp = static_cast<DWORD_PTR>(u->uc_mcontext.sp);
    ctx.Ebp = static_cast<DWORD_PTR>(u->uc_mcontext.regs[29]);
#else
    (void)u;
#endif
    rec.ExceptionAddress = reinterpret_cast<void*>(ctx.Eip);
    if (!ctx.Eip && info && (sig == SIGILL || sig == SIGFPE))
        rec.ExceptionAddress = info->si_addr;
    if (sig == SIGSEGV || sig == SIGBUS) {
        rec.NumberParameters = 2;
        rec.ExceptionInformation[1] = info && info->si_code > 0 ? reinterpret_cast<ULONG_PTR>(info->si_addr) : 0;
    }
    // A fault just below the stack pointer is the stack's guard page: the stack ran out.
    ULONG_PTR faulted = rec.ExceptionInformation[1];
    if (sig == SIGSEGV && info && info->si_code > 0 && ctx.Esp != 0 && faulted <= ctx.Esp + 64 &&
        faulted + kStackProbeReach >= ctx.Esp)
        rec.ExceptionCode = EXCEPTION_STACK_OVERFLOW;
}

// Hands the signal on to what was there before; it arrives when the handler returns (a fault
// is raised again by its instruction, a sent signal stays pending).
void PassOn(int sig)
{
    int slot = SignalSlot(sig);
    if (slot >= 0 && g_installed)
        sigaction(sig, &g_previous[slot], nullptr);
    else
        signal(sig, SIG_DFL);
    raise(sig);
}

void OnFatalSignal(int sig, siginfo_t* info, void* uc)
{
    long self = syscall(SYS_gettid);
    LPTOP_LEVEL_EXCEPTION_FILTER filter = g_filter.load();
    if (!filter || g_filteringThread.load() == self) {
        PassOn(sig);
        return;
    }
    EXCEPTION_RECORD rec;
    std::memset(&rec, 0, sizeof rec);
    CONTEXT ctx;
    std::memset(&ctx, 0, sizeof ctx);
    rec.ExceptionCode = CodeFor(sig, info);
    rec.ExceptionFlags = sig == SIGABRT ? EXCEPTION_NONCONTINUABLE : 0;
    FillContext(ctx, rec, uc, sig, info);
    EXCEPTION_POINTERS pointers{&rec, &ctx};
    long before = g_filteringThread.exchange(self);
    LONG verdict = filter(&pointers);
    g_filteringThread.store(before);
    if (verdict == EXCEPTION_CONTINUE_EXECUTION)
        return;
    if (verdict == EXCEPTION_EXECUTE_HANDLER)
        _exit(static_cast<int>(rec.ExceptionCode));
    PassOn(sig);
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER WINAPI SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    std::lock_guard<std::mutex> guard(g_installLock);
    LPTOP_LEVEL_EXCEPTION_FILTER previous = g_filter.exchange(filter);
    // The installing thread's room for the filter; the threads the layer starts get theirs as
    // they start.
    if (filter)
        win32layer::detail::GiveThreadSignalStack();
    if (filter && !g_installed) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i], &action, &g_previous[i]);
        g_installed = true;
    } else if (!filter && g_installed) {
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i], &g_previous[i], nullptr);
        g_installed = false;
    }
    return previous;
}
