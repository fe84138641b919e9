/*
 * Lists the recorded games in the replay folder for the scripts. ListReplays collects the matching
 * file names, sorts them, reads the fixed-size header of each file and fires one event per file
 * with the name, the date and the header's values. ParseReplayHeader works on plain bytes with
 * fixed offsets, and its helpers test every read against the number of bytes present, so a
 * truncated file still yields a partly filled entry.
 */
#include "Ludrack/map/ReplayMgr.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/ScriptEventIds.h"
#include "core/SystemEventMgr.h"

namespace {

// A text field is laid out as 4 bytes that are skipped, 16 bytes of text, the stored length at 20
// and a number at 24 that must be 15: 4 + 16 + 4 + 4 = 28.
constexpr size_t kTextFieldSize = 28;
constexpr size_t kTextOffset = 4;
constexpr size_t kTextBytes = 16;
constexpr uint32_t kMaxTextLength = 15;

CReplayMgr* s_pReplayMgr = nullptr;

// The top byte is widened to unsigned before the shift, because a value of 128 or more would
// otherwise be shifted into the sign bit of an int.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

std::string ReadText(const uint8_t* bytes, size_t length, size_t offset)
{
    // The whole field must be present: the text at 92 needs at least 120 bytes, and with 119 it is
    // empty.
    if (offset + kTextFieldSize > length) return {};
    const uint8_t* field = bytes + offset;
    const uint32_t stored = ReadU32(field + 20);
    if (ReadU32(field + 24) != kMaxTextLength || stored > kMaxTextLength) return {};
    const char* text = reinterpret_cast<const char*>(field + kTextOffset);
    // The text ends at its first zero byte or at the stored length, whichever comes first: a
    // stored length of 10 with a zero at position 6 gives 6 characters. The search stops after 16
    // bytes, so no terminator is needed.
    const size_t n = std::min<size_t>(strnlen(text, kTextBytes), stored);
    return std::string(text, n);
}

int32_t ReadInt(const uint8_t* bytes, size_t length, size_t offset)
{
    return offset + 4 <= length ? static_cast<int32_t>(ReadU32(bytes + offset)) : 0;
}

bool IsReplayName(const std::string& name)
{
    if (name.size() < 4) return false;
    // The last four characters are lowered before the comparison, so "A.RPY" is accepted as well.
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".rpy";
}

// The file's birth time where the file system keeps one, else its modification time.
time_t CreationTime(const std::string& path)
{
    struct statx sx {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
        // The call can succeed without a birth time; the mask tells whether the field was filled
        // in.
        if (sx.stx_mask & STATX_BTIME) return static_cast<time_t>(sx.stx_btime.tv_sec);
        return static_cast<time_t>(sx.stx_mtime.tv_sec);
    }
    struct stat st {};
    // A file whose times cannot be read gets 0, which DateText shows as 01/01/1970 00:00:00.
    return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

std::string DateText(time_t when)
{
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[64];
    // Month first, in UTC. The struct counts months from 0 and years from 1900, hence the
    // additions.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", utc.tm_mon + 1, utc.tm_mday, utc.tm_year + 1900,
                  utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

}  // namespace

ReplayHeader ParseReplayHeader(const uint8_t* bytes, size_t length)
{
    ReplayHeader h;
    // Offsets follow from the field sizes: three texts of 28 bytes end at 84, two integers at 92,
    // the next text at 120, and six more integers at 144, which is kSize.
    h.text1 = ReadText(bytes, length, 0);
    h.text2 = ReadText(bytes, length, 28);
    h.text3 = ReadText(bytes, length, 56);
    h.int1 = ReadInt(bytes, length, 84);
    h.int2 = ReadInt(bytes, length, 88);
    h.text4 = ReadText(bytes, length, 92);
    h.int3 = ReadInt(bytes, length, 120);
    h.int4 = ReadInt(bytes, length, 124);
    h.int5 = ReadInt(bytes, length, 128);
    h.int6 = ReadInt(bytes, length, 132);
    h.int7 = ReadInt(bytes, length, 136);
    h.totalTime = static_cast<uint32_t>(ReadInt(bytes, length, 140));
    return h;
}

void CReplayMgr::ListReplays()
{
    namespace fs = std::filesystem;
    SystemEventMgr* events = SystemEventMgr::Instance();
    std::vector<std::string> names;
    std::error_code ec;
    // The error-code forms do not throw: a missing folder just ends the loop with no names, and
    // the error event below reports it.
    for (fs::directory_iterator it("Replays", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsReplayName(name) && it->is_regular_file(ec)) names.push_back(name);
    }
    if (names.empty()) {
        events->PushArgString("打开录像文件目录错误");
        events->FireEvent(kScriptCategory, kEventReplayFolderError, kEverySubId);
        return;
    }
    // Directory order is unspecified, so the names are sorted. The comparison is by character
    // code, which puts "B.rpy" before "a.rpy".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = "Replays/" + name;
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened is left out without an event.
        if (!in) continue;
        uint8_t bytes[ReplayHeader::kSize] = {};
        in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
        const ReplayHeader h = ParseReplayHeader(bytes, static_cast<size_t>(in.gcount()));
        m_nReplayTotalTime = h.totalTime;
        // The fourteen arguments are pushed in an order of their own: the total time comes third,
        // although it is last in the header. Scripts read them by position, so a change here must
        // be matched there.
        events->PushArgString(name);
        events->PushArgString(DateText(CreationTime(path)));
        events->PushArgInt(static_cast<int>(h.totalTime));
        events->PushArgString(h.text1);
        events->PushArgString(h.text2);
        events->PushArgString(h.text3);
        events->PushArgInt(h.int1);
        events->PushArgInt(h.int2);
        events->PushArgString(h.text4);
        for (int v : {h.int3, h.int4, h.int5, h.int6, h.int7}) events->PushArgInt(v);
        events->FireEvent(kScriptCategory, kEventReplayFile, kEverySubId);
    }
}

CReplayMgr* GetReplayMgr()
{
    if (!s_pReplayMgr) s_pReplayMgr = new CReplayMgr;
    return s_pReplayMgr;
}

void DestroyReplayMgr()
{
    delete s_pReplayMgr;
    s_pReplayMgr = nullptr;
}
