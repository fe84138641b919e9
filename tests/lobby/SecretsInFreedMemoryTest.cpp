// Secrets leave no clear copy in freed memory: every heap block freed while a secret passes
// through the module (and the lobby library layer) is searched for it, as narrow text and as
// UTF-16. Each case runs in a child process of its own, from the script or host call that hands
// the secret over to the shutdown of the lobby state and the library.
#include <dlfcn.h>
#include <execinfo.h>
#include <string.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "FreedBlocks.h"
#include "LobbyFixture.h"
#include "Ludrack/shell/GameShell.h"
#include "lobby/LoginThread.h"
#include "peers/AccountPeerCipher.h"
#include "support/LoopbackSockets.h"
#include "support/TestFiles.h"
#include "support/WaitUntil.h"

namespace {

// Longer than any string keeps inside itself, so that every copy lands on the heap.
constexpr char kSecret[] = "Secret-0f-The-Lobby-7c1e9";
constexpr char16_t kWideSecret[] = u"Secret-0f-The-Lobby-7c1e9";

// ---- The scan ----
enum Owner { OWNER_MODULE, OWNER_LIBRARY, OWNER_OTHER, OWNER_COUNT };
const char* const kOwnerNames[] = {"the module", "the lobby library layer", "another layer"};

std::array<std::atomic<int>, OWNER_COUNT> s_found{};
std::atomic<size_t> s_lastBytes[OWNER_COUNT]{};
char s_otherName[128];
std::atomic<bool> s_otherNamed{false};

bool Contains(const void* block, size_t bytes, const void* needle, size_t size)
{
    return bytes >= size && memmem(block, bytes, needle, size) != nullptr;
}

bool StartsWithAny(const char* text, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes)
        if (text && std::strncmp(text, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

// Runtime code between the freeing code and the replaced delete: the runtime libraries, and the
// standard library's templates wherever they were instantiated (the executable exports its
// copies, and the layers then call those).
bool IsRuntime(const Dl_info& info)
{
    const char* name = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
    name = name ? name + 1 : info.dli_fname;
    return StartsWithAny(name, {"libstdc++", "libc.", "libc-", "libgcc_s", "ld-linux", "libasan", "libtsan", "libubsan"}) ||
           StartsWithAny(info.dli_sname, {"_ZNSt", "_ZNKSt", "_ZSt", "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx"});
}

bool IsDelete(const Dl_info& info) { return StartsWithAny(info.dli_sname, {"_ZdlPv", "_ZdaPv"}); }

// The owner of a freed block: the first frame outside the runtime below the replaced delete (the
// executable exports it, so its frame carries its name). The module is linked into this
// executable.
void ScanFreed(const void* block, size_t bytes)
{
    if (!Contains(block, bytes, kSecret, sizeof kSecret - 1) &&
        !Contains(block, bytes, kWideSecret, sizeof kWideSecret - sizeof(char16_t)))
        return;
    void* frames[64];
    const int count = backtrace(frames, 64);
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&ScanFreed), &self);
    Owner owner = OWNER_OTHER;
    const char* otherPath = "unknown";
    bool belowDelete = false;
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info)) continue;
        if (!belowDelete) {
            belowDelete = IsDelete(info);
            continue;
        }
        if (IsRuntime(info) || IsDelete(info)) continue;
        if (info.dli_fname && self.dli_fname && std::strcmp(info.dli_fname, self.dli_fname) == 0)
            owner = OWNER_MODULE;
        else if (info.dli_fname && std::strstr(info.dli_fname, "libQlobClientLib"))
            owner = OWNER_LIBRARY;
        else
            otherPath = info.dli_fname ? info.dli_fname : "unknown";
        break;
    }
    ++s_found[owner];
    s_lastBytes[owner] = bytes;
    if (owner == OWNER_OTHER && !s_otherNamed.exchange(true))
        std::snprintf(s_otherName, sizeof s_otherName, "%s", otherPath);
}

// ---- An account server that takes the login request without reading it ----
// Sends the encryption code, then reads the request's bytes as they come (scrambled, the
// password enciphered besides) and hangs up.
class AccountSink {
public:
    explicit AccountSink(size_t requestBytes) : m_expected(requestBytes)
    {
        m_thread = std::thread([this] { Serve(); });
    }
    ~AccountSink() { m_thread.join(); }
    uint16_t Port() const { return m_listener.Port(); }
    bool ReceivedAll() const { return m_received.load() >= m_expected; }

private:
    void Serve()
    {
        const int fd = m_listener.Accept(10000);
        if (fd < 0) return;
        std::array<uint8_t, 8> code = {8, 0, 0x23, 0x04, 0x78, 0x56, 0x34, 0x12};  // {8, 1059}, code
        account_peer::PeerLinkScrambler scrambler;
        scrambler.ScrambleToModule(code);
        if (send(fd, code.data(), code.size(), MSG_NOSIGNAL) == ssize_t(code.size())) {
            uint8_t buffer[512];
            while (m_received.load() < m_expected) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                m_received += static_cast<size_t>(n);
            }
        }
        close(fd);
    }

    gctest::LoopbackSocket m_listener{SOCK_STREAM};
    size_t m_expected;
    std::atomic<size_t> m_received{0};
    std::thread m_thread;
};

void IgnorePost(UINT, WPARAM, LPARAM) {}

const qlob::SGuid kRoom = {0x00ABCDEFu, 0x0102, 0x0A0B, {0xF0, 1, 2, 3, 4, 5, 6, 0xFF}};

enum Case { NORMAL_LOGIN, WEB_LOGIN, ROOM_CREATION, ROOM_ENTRY, INVITATION, INVITATION_ENTRY };

}  // namespace

class SecretScanFixture : public LobbyFixture {
protected:
    // Runs one case in this (child) process and ends it: exit code 0 when no block of the
    // module's or the library's held the secret.
    [[noreturn]] void RunCaseAndExit(Case which)
    {
        luaex_pushstring(L, kSecret);
        luaex_setglobal(L, "SECRET");
        void* warm[4];
        backtrace(warm, 4);  // loads the unwinder before the scan, outside it

        std::unique_ptr<AccountSink> sink;
        gctest::TempFolder work;
        if (which == NORMAL_LOGIN || which == WEB_LOGIN) {
            sink = std::make_unique<AccountSink>(which == WEB_LOGIN ? 328 : 280);
            std::filesystem::create_directories(work.Path() / "data/game/ini");
            std::ofstream(work.Path() / "data/game/ini/server.ini")
                << "[Test]\r\nAddress=127.0.0.1\r\nLocalPort=" << sink->Port() << "\r\n";
            if (chdir(work.Path().c_str()) != 0) _exit(2);
            LoginThread::Instance().SetResultPoster(IgnorePost);
        } else {
            State().Init();
            if (State().LoginLobby(7, "127.0.0.1", 4000, 9) != 1) _exit(2);
            const std::u16string roomName = u"Room";
            qlob::SZorvRoomInfo room;
            room.guid = kRoom;
            room.name = roomName.c_str();
            Deliver([&](qlob::IZorvUserHandler& h) { h.OnEnumRooms(0, 1, 1, &room, 1); });
            if (which == INVITATION_ENTRY)
                Deliver([](qlob::IZorvUserHandler& h) { h.OnInvitedToRoom(3, &kRoom, kWideSecret); });
        }
        const std::string lua = which == NORMAL_LOGIN ? "LoginServer('acc', SECRET, 'Test', '', 0)"
                                : which == ROOM_CREATION ? "PlayerCreateRoom('n', SECRET, 5, 1, 2, 3, 4, 5, 0.25)"
                                                         : "PlayerJionRoom(PlayerGetRoomGuidString(1), SECRET)";

        SetFreedBlockObserver(ScanFreed);
        switch (which) {
        case NORMAL_LOGIN:
        case WEB_LOGIN:
            if (which == WEB_LOGIN)
                GameInit("acc", kSecret, "Test");
            else
                Lua(lua);
            LoginThread::Instance().Start();
            if (!gctest::WaitUntil([&] { return sink->ReceivedAll(); })) std::fprintf(stderr, "no request came\n");
            LoginThread::Instance().Stop();
            break;
        case ROOM_CREATION:
        case ROOM_ENTRY:
            Lua(lua);
            break;
        case INVITATION:
            Deliver([](qlob::IZorvUserHandler& h) { h.OnInvitedToRoom(3, &kRoom, kWideSecret); });
            break;
        case INVITATION_ENTRY:
            State().EnterInviteRoom();
            break;
        }
        // The module's and the library's shutdown free what they kept.
        CLobbyState::Destroy();
        qlob::test::Reset();
        SetFreedBlockObserver(nullptr);
        sink.reset();  // joined before the child leaves

        bool clean = true;
        for (int owner = 0; owner < OWNER_COUNT; ++owner) {
            if (s_found[owner] == 0) continue;
            std::fprintf(stderr, "%d freed blocks of %s held the secret (the last %zu bytes)%s%s\n",
                         s_found[owner].load(), kOwnerNames[owner], s_lastBytes[owner].load(),
                         owner == OWNER_OTHER ? ": " : "", owner == OWNER_OTHER ? s_otherName : "");
            clean = false;  // every layer here is ours: none may leave a clear copy either
        }
        std::fflush(stderr);
        _exit(clean ? 0 : 1);
    }
};

TEST_F(SecretScanFixture, SecretsLeaveNoClearCopyInFreedMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<Case, const char*> cases[] = {
        {NORMAL_LOGIN, "normal login"}, {WEB_LOGIN, "web login"},   {ROOM_CREATION, "room creation"},
        {ROOM_ENTRY, "room entry"},     {INVITATION, "invitation"}, {INVITATION_ENTRY, "invitation entry"},
    };
    for (const auto& [which, name] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EXIT(RunCaseAndExit(which), ::testing::ExitedWithCode(0), "");
    }
}
