/*
 * Turns a comma list of target names into per-level bit masks that Flags later reads, next to a
 * separately stored threshold.
 */
#include "core/LogOut.h"

#include <string>
#include <vector>

#include "core/TextUtil.h"

namespace zeph {

void CLogOut::Configure(const char* targets, int level)
{
    threshold = level;
    std::string list = targets ? targets : "";
    TrimSpaces(list);
    std::vector<std::string> pieces;
    SplitString(list, ",", pieces);
    if (level < 0)
        return;
    // Keeps the loop inside flags: level 9 ends at index 4, while threshold still holds 9.
    const int last = level < LOG_LEVEL_COUNT ? level : LOG_LEVEL_COUNT - 1;
    for (std::string& piece : pieces) {
        TrimSpaces(piece);
        int bit = 0;
        if (EqualsNoCase(piece, "FILE"))
            bit = TARGET_FILE;
        else if (EqualsNoCase(piece, "LOGSERVER"))
            bit = TARGET_LOGSERVER;
        for (int l = 0; bit != 0 && l <= last; ++l)
            flags[l] |= bit;
    }
}

}  // namespace zeph
