/*
 * Maps numeric codes to fixed English names for the crash report. Both functions compare against
 * constants and return string literals, so they allocate nothing, take no lock, and the caller
 * must not free the result.
 */
#include "core/CrashTexts.h"

// Each text brings its own article because the report sets it straight after "caused". The match
// is exact, so code 0, used when there is no exception record, gets the unknown text.
const char* CrashExceptionText(DWORD code)
{
    static const struct {
        DWORD code;
        const char* text;
    } kTexts[] = {
        {0x40010005, "a Control-C"},
        {0x40010008, "a Control-Break"},
        {0x80000002, "a Datatype Misalignment"},
        {0x80000003, "a Breakpoint"},
        {0xC0000005, "an Access Violation"},
        {0xC0000006, "an In Page Error"},
        {0xC0000017, "a No Memory"},
        {0xC000001D, "an Illegal Instruction"},
        {0xC0000025, "a Noncontinuable Exception"},
        {0xC0000026, "an Invalid Disposition"},
        {0xC000008C, "a Array Bounds Exceeded"},
        {0xC000008D, "a Float Denormal Operand"},
        {0xC000008E, "a Float Divide by Zero"},
        {0xC000008F, "a Float Inexact Result"},
        {0xC0000090, "a Float Invalid Operation"},
        {0xC0000091, "a Float Overflow"},
        {0xC0000092, "a Float Stack Check"},
        {0xC0000093, "a Float Underflow"},
        {0xC0000094, "an Integer Divide by Zero"},
        {0xC0000095, "an Integer Overflow"},
        {0xC0000096, "a Privileged Instruction"},
        {0xC00000FD, "a Stack Overflow"},
        {0xC0000142, "a DLL Initialization Failed"},
        {0xE06D7363, "a Microsoft C++ Exception"},
    };
    for (const auto& entry : kTexts)
        if (entry.code == code) return entry.text;
    return "an Unknown exception type";
}

const char* WindowsSystemName(DWORD platformId, DWORD major, DWORD minor, DWORD build)
{
    // Windows 9x keeps its version number in the upper half of the build, so only the low 16 bits
    // are compared: 0x040A07CE becomes 1998, which is Windows 98.
    build &= 0xFFFF;
    if (platformId == kPlatformWindows9x && major == 4) {
        // Build 950 is the first release, 951 to 1080 are SP1 and anything higher is OSR2. A build
        // below 950 matches no case and ends as unknown.
        if (minor < 10 && build >= 950)
            return build == 950 ? "Windows 95" : build <= 1080 ? "Windows 95 SP1" : "Windows 95 OSR2";
        if (minor == 10 && build >= 1998)
            return build == 1998 ? "Windows 98" : build <= 2182 ? "Windows 98 SP1" : "Windows 98 SE";
        if (minor == 90) return "Windows ME";
    }
    if (platformId == kPlatformNT) {
        if (major == 3 && minor == 51) return "Windows NT 3.51";
        if (major == 4 && minor == 0) return "Windows NT 4";
        if (major == 5 && minor == 0) return "Windows 2000";
        if (major == 5 && minor == 1) return "Windows XP";
        if (major == 5 && minor == 2) return "Windows 2003 Server";
    }
    if (platformId == kPlatformCE) return "Windows CE";
    return "unknown Windows version";
}
