#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "core/LogOut.h"
#include "lobby/LoginThread.h"
#include "peers/AccountPeer.h"
#include "support/LogCapture.h"
#include "support/LoopbackSockets.h"

using accountpeer::AccountPeer;
using accountpeer::Step;

namespace {

// What the game window would receive: wParam and the text it takes for the result.
struct Posted {
    WPARAM wParam;
    std::string text;
};
std::mutex g_postedMutex;
std::vector<Posted> g_posted;
LoginThread* g_login = nullptr;

void RecordPost(UINT message, WPARAM wParam, LPARAM)
{
    EXPECT_EQ(message, 1027u);
    std::lock_guard<std::mutex> lock(g_postedMutex);
    g_posted.push_back({wParam, g_login->TakeLoginResultText()});
}

std::vector<Posted> PostedSoFar()
{
    std::lock_guard<std::mutex> lock(g_postedMutex);
    return g_posted;
}

bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The log written to a file and sent as datagrams to a receiver of the test's own.
class LogTap {
public:
    LogTap()
    {
        LogShutdown();
        LogSetServerPort(m_receiver.Port());
        m_file = m_folder.Path() / "login.log";
        LogInit(m_file.string().c_str());
        LogConfigure(LOG_INFO, "FILE,LOGSERVER");
    }
    ~LogTap() { LogShutdown(); }

    // Waits until count datagrams holding text have come; they are kept for Take.
    bool WaitForLines(const std::string& text, size_t count)
    {
        size_t seen = 0;
        while (seen < count) {
            auto d = m_receiver.Receive();
            if (!d)
                return false;
            m_early.append(d->begin(), d->end());
            if (std::string(d->begin(), d->end()).find(text) != std::string::npos)
                ++seen;
        }
        return true;
    }
    // Everything logged so far: the file's text and the datagrams, one after the other.
    std::string Take()
    {
        LogPrintf(LOG_MAIN, LOG_ERR, "end of capture");
        std::string datagrams = m_early;
        while (auto d = m_receiver.Receive()) {
            const std::string line(d->begin(), d->end());
            datagrams += line;
            if (line.find("end of capture") != std::string::npos)
                break;
        }
        LogShutdown();
        return gctest::ReadWholeFile(m_file) + "\n--datagrams--\n" + datagrams;
    }

private:
    gctest::TempFolder m_folder;
    gctest::LoopbackSocket m_receiver{SOCK_DGRAM};
    std::filesystem::path m_file;
    std::string m_early;
};

class LoginThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_posted.clear();
        m_ini = (m_folder.Path() / "server.ini").string();
        m_settings.serverListPath = m_ini;
        m_settings.readTimeoutMs = 300;
        m_settings.errorPauseMs = 50;
        m_settings.connectRetryMs = 10;
    }
    void TearDown() override
    {
        if (m_login)
            m_login->Stop();
        g_login = nullptr;
    }
    void WriteIni(const std::string& text) { std::ofstream(m_ini) << text; }
    // A login object; with a poster every result is recorded at posting time.
    LoginThread& Make(bool withPoster = true)
    {
        m_login = std::make_unique<LoginThread>(m_settings);
        g_login = m_login.get();
        if (withPoster)
            m_login->SetResultPoster(RecordPost);
        return *m_login;
    }
    static std::string ServerSection(const std::string& name, uint16_t port)
    {
        return "[" + name + "]\nAddress=127.0.0.1\nLocalPort=" + std::to_string(port) + "\n";
    }

    gctest::TempFolder m_folder;
    LoginSettings m_settings;
    std::string m_ini;
    std::unique_ptr<LoginThread> m_login;
};

Step Code(uint32_t c) { return {Step::Code, c}; }
Step Expect() { return {Step::ExpectLogin}; }
Step Reply(uint32_t id, uint32_t uin, uint32_t port, uint32_t data, std::string text)
{
    Step s{Step::Reply, id, uin, port, data};
    s.text = std::move(text);
    return s;
}
Step Refusal(uint16_t code) { return {Step::Refusal, code}; }
Step Raw(uint16_t type, std::vector<uint8_t> body)
{
    Step s{Step::Raw};
    s.type = type;
    s.body = std::move(body);
    return s;
}

// Of the message {type, body} only the first bytes are sent, then the server hangs up.
Step Cut(uint16_t type, std::vector<uint8_t> body, uint32_t bytes)
{
    Step s{Step::Cut, bytes};
    s.type = type;
    s.body = std::move(body);
    return s;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(LoginThreadTest, LoginsReachTheGameWindowAndNoSecretIsLogged)
{
    const std::string longServer = "zone-with-a-long-nam";  // 20 characters
    struct Case {
        bool web;
        std::string account, secret;
        uint16_t type;
        uint32_t lead;
        std::string accountSent, serverSent;
    };
    const Case cases[] = {
        {false, std::string(130, 'k'), "Pa55:word~", 1120, 0, std::string(127, 'k'), longServer.substr(0, 15)},
        {true, "webuser", "token-7f3a9c", 1538, 19, "webuser", longServer},
    };

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "LoginResultWindow";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    HWND window = CreateWindowExA(0, "LoginResultWindow", "game", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.web ? "web login" : "normal login");
        AccountPeer peer({{Code(0x5EED1234), Expect(), Reply(77, 4242, 9000, 31, "203.0.113.10")}});
        WriteIni("[Other]\nAddress=10.9.9.9\n" + ServerSection(longServer, peer.Port()));
        LogTap log;
        LoginThread& login = Make(false);
        login.SetLoginResultWindow(window);
        const std::string upper = "ZONE-WITH-A-LONG-NAM";  // sections match without case
        if (c.web)
            login.SetupWebLogin(c.account, c.secret, longServer);
        else
            login.SetupNormalLogin(c.account, c.secret, upper);
        login.Start();

        MSG msg{};
        ASSERT_TRUE(WaitFor([&] { return PeekMessageA(&msg, window, 0, 0, PM_REMOVE) != FALSE; }));
        EXPECT_EQ(msg.hwnd, window);
        EXPECT_EQ(msg.message, 1027u);
        EXPECT_EQ(msg.wParam, 0u);
        EXPECT_EQ(msg.lParam, 0);
        // The main thread reads the result while handling the message.
        EXPECT_EQ(login.GetLoginResultText(), "登录成功");
        uint32_t id, uin, port, data;
        std::string address;
        login.GetLoginResult(id, uin, address, port, data);
        EXPECT_EQ(id, 77u);
        EXPECT_EQ(uin, 4242u);
        EXPECT_EQ(data, 31u);
        // The public lobby address of the reply is replaced by the local one.
        EXPECT_EQ(address, m_settings.lanLobbyAddress);
        EXPECT_EQ(port, 8000u);
        ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }));
        EXPECT_FALSE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) << "one result per run";

        auto logins = peer.Logins();
        ASSERT_EQ(logins.size(), 1u);
        EXPECT_EQ(logins[0].type, c.type);
        EXPECT_EQ(logins[0].length, c.web ? 328 : 280);
        EXPECT_EQ(logins[0].lead, c.lead);
        EXPECT_EQ(logins[0].account, c.accountSent);
        EXPECT_EQ(logins[0].secret, c.secret);
        EXPECT_EQ(logins[0].server, c.web ? c.serverSent : upper.substr(0, 15));

        const std::string logged = log.Take();
        EXPECT_NE(logged.find(c.web ? "web login accound ip:" : "normal login accound ip:"), std::string::npos);
        EXPECT_NE(logged.find("Login ok"), std::string::npos);
        const size_t datagrams = logged.find("--datagrams--");
        EXPECT_NE(logged.find("Login ok", datagrams), std::string::npos) << "the datagrams were captured";
        EXPECT_EQ(logged.find(c.secret), std::string::npos) << logged;
    }
    DestroyWindow(window);
    UnregisterClassA("LoginResultWindow", nullptr);
}

TEST_F(LoginThreadTest, RefusalsShowTheirTextsAndTheThreadReadsOn)
{
    // Every refusal code, ignored codes and message types, then a refused login whose reason
    // fills its 16 bytes without a terminator.
    AccountPeer peer({{Refusal(1), Refusal(2), Refusal(3), Refusal(4), Refusal(5), Refusal(0), Refusal(6),
                       Raw(777, {}), Raw(1120, {1, 2}), Code(1), Expect(),
                       Reply(0, 0, 0, 0, "0123456789abcdefXYZ")}});
    WriteIni(ServerSection("z", peer.Port()));
    LoginThread& login = Make();
    login.SetupNormalLogin("user", "pw", "z");
    login.Start();

    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }));
    const std::vector<std::string> texts = {"IP被禁止", "同一IP登陆太频繁", "协议非法", "账号名非法", "无权限",
                                            "0123456789abcdef"};
    auto posted = PostedSoFar();
    ASSERT_EQ(posted.size(), texts.size());
    for (size_t n = 0; n < texts.size(); ++n) {
        EXPECT_EQ(posted[n].wParam, 1u) << n;
        EXPECT_EQ(posted[n].text, texts[n]) << n;
    }
    EXPECT_EQ(peer.Connections(), 1);
    ASSERT_EQ(peer.Logins().size(), 1u);
    EXPECT_EQ(peer.Logins()[0].secret, "pw");

    uint32_t id = 1, uin = 1, port = 1, data = 1;
    std::string address = "x";
    login.GetLoginResult(id, uin, address, port, data);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(address, "");
}

// A game window that has not handled its messages yet: posts are counted, no text is taken.
std::atomic<int> g_untakenPosts{0};
void CountPost(UINT, WPARAM, LPARAM) { ++g_untakenPosts; }

TEST_F(LoginThreadTest, RefusalNoticesWaitingForTheWindowAreBoundedWithOneLogLinePerBurst)
{
    std::vector<Step> script(4096 + 10, Refusal(2));
    script.insert(script.end(), {Code(1), Expect(), Reply(0, 0, 0, 0, "refused here")});
    AccountPeer peer({script});
    WriteIni(ServerSection("z", peer.Port()));
    gctest::LogCapture log;
    g_untakenPosts = 0;
    LoginThread& login = Make(false);
    login.SetResultPoster(CountPost);
    login.SetupNormalLogin("user", "pw", "z");
    login.Start();
    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }));

    // Each message still finds its own text: the notices kept, then the login's answer.
    EXPECT_EQ(g_untakenPosts.load(), 4096 + 1);
    std::vector<std::string> texts;
    for (int n = 0; n < g_untakenPosts.load(); ++n) texts.push_back(login.TakeLoginResultText());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "同一IP登陆太频繁"), 4096);
    EXPECT_EQ(texts.back(), "refused here");

    const std::string text = log.Text();
    size_t lines = 0;
    for (size_t at = text.find("refusal notices"); at != std::string::npos; at = text.find("refusal notices", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << text.substr(0, 2000);
    EXPECT_NE(text.find("refusal notices: burst at the bound of 4096 ended, 10 dropped"), std::string::npos);
    size_t noticeLines = 0;
    for (size_t at = text.find("同一IP登陆太频繁"); at != std::string::npos; at = text.find("同一IP登陆太频繁", at + 1))
        ++noticeLines;
    EXPECT_EQ(noticeLines, 4096u) << "a dropped notice writes no line of its own";
}

TEST_F(LoginThreadTest, BrokenConnectionsAreDroppedAndTheLoginRetried)
{
    // Silence past the receive wait, and messages cut short by a hang-up or by silence, in a
    // header or in a body: the thread pauses, connects again and logs in. The streams carry on
    // over the new connection: a header or body read whole moves the client's, even when what
    // follows it is cut; the bytes of one cut short move nothing. The cuts are counted over
    // what the server sent on the first connection: a code (8 bytes), then after the login a
    // reply (36) or a refusal (6) and a notice (6).
    const std::vector<uint8_t> replyBody(32, 0xEE);
    const std::vector<uint8_t> code = {1, 2, 3, 4};
    struct Case {
        const char* name;
        std::vector<Step> first;
        const char* logged;
    };
    const Case cases[] = {
        {"silence", {Step(Step::Silence)}, "read msg hdr err"},
        {"after 3: in the code's header", {Cut(1059, code, 3)}, "read msg hdr err"},
        {"after 4: the code's header whole", {Cut(1059, code, 4)}, "read encrypt code err"},
        {"after 5: in the code", {Cut(1059, code, 5)}, "read encrypt code err"},
        {"after 6: in the code", {Cut(1059, code, 6)}, "read encrypt code err"},
        {"after 7: in the code", {Cut(1059, code, 7)}, "read encrypt code err"},
        {"after 10: in the reply's header", {Code(9), Expect(), Cut(1055, replyBody, 2)}, "read msg hdr err"},
        {"after 12: the reply's header whole", {Code(9), Expect(), Cut(1055, replyBody, 4)}, "read login reply err"},
        {"after 20: in the reply", {Code(4), Expect(), Cut(1055, replyBody, 12)}, "read login reply err"},
        {"after 22: in the reply", {Code(4), Expect(), Cut(1055, replyBody, 14)}, "read login reply err"},
        {"after 30: in the reply", {Code(4), Expect(), Cut(1055, replyBody, 22)}, "read login reply err"},
        {"after 43: the reply but its last byte", {Code(4), Expect(), Cut(1055, replyBody, 35)},
         "read login reply err"},
        {"in the reply, then silence", {Code(4), Expect(), Raw(1055, std::vector<uint8_t>(10, 0xEE)),
                                        Step(Step::Silence)}, "read login reply err"},
        {"in a refusal", {Refusal(2), Cut(1212, {2, 0}, 5)}, "read ipblock err"},
        {"in a notice", {Cut(1120, {1, 2}, 5)}, "read ip block err"},
        {"after 18: a notice's header whole", {Code(4), Expect(), Refusal(2), Cut(1120, {1, 2}, 4)},
         "read ip block err"},
    };
    // A failed row stops only itself.
    const auto run = [&](const Case& c) {
        g_posted.clear();
        AccountPeer peer({c.first, {Code(3), Expect(), Reply(5, 6, 7000, 8, "10.1.2.3")}});
        WriteIni(ServerSection("web", peer.Port()));
        LogTap log;
        LoginThread& login = Make();
        // A web set-up followed by a normal one still logs in on the web.
        login.SetupWebLogin("webuser", "token-abc", "web");
        login.SetupNormalLogin("webuser", "ignored", "web");
        login.Start();

        const bool ended = WaitFor([&] { return !login.IsRunning(); }, 5000);
        if (!ended)
            login.Stop();
        ASSERT_TRUE(ended) << "no login on a later connection";
        EXPECT_EQ(peer.Connections(), 2);
        auto logins = peer.Logins();
        ASSERT_FALSE(logins.empty());
        EXPECT_EQ(logins.back().type, 1538);
        EXPECT_EQ(logins.back().secret, "token-abc");
        auto posted = PostedSoFar();
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted.back().wParam, 0u);
        uint32_t id, uin, port, data;
        std::string address;
        login.GetLoginResult(id, uin, address, port, data);
        EXPECT_EQ(address, "10.1.2.3");
        EXPECT_EQ(port, 7000u);
        EXPECT_NE(log.Take().find(c.logged), std::string::npos);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
    }
}

TEST_F(LoginThreadTest, TwoRunsInARowAgainstOneServer)
{
    // A refused login, then a new run as the reconnect starts it: each run begins its streams
    // at 0, as the server does after a whole reply.
    AccountPeer peer({{Code(21), Expect(), Reply(0, 0, 0, 0, "no such user")},
                      {Code(22), Expect(), Reply(9, 10, 7100, 12, "10.2.3.4")}});
    WriteIni(ServerSection("z", peer.Port()));
    LoginThread& login = Make();
    login.SetupNormalLogin("first", "pw-one", "z");
    login.Start();
    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }, 5000));
    login.Stop();
    login.SetupNormalLogin("second", "pw-two", "z");
    login.Start();
    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }, 5000));

    EXPECT_EQ(peer.Connections(), 2);
    auto logins = peer.Logins();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0].account, "first");
    EXPECT_EQ(logins[0].secret, "pw-one");
    EXPECT_EQ(logins[1].account, "second");
    EXPECT_EQ(logins[1].secret, "pw-two");
    EXPECT_EQ(logins[1].length, 280);
    auto posted = PostedSoFar();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(posted[0].text, "no such user");
    EXPECT_EQ(posted[1].wParam, 0u);
    uint32_t id, uin, port, data;
    std::string address;
    login.GetLoginResult(id, uin, address, port, data);
    EXPECT_EQ(id, 9u);
    EXPECT_EQ(address, "10.2.3.4");
}

TEST_F(LoginThreadTest, ASetUpDuringARunIsLeftForTheNextRun)
{
    // The set-up changes while the first connection idles; the run's reconnect still logs in
    // with the account and secret it started with, and the next run takes the new set-up.
    AccountPeer peer({{Step(Step::Silence)}, {Code(5), Expect(), Reply(1, 2, 7200, 3, "10.3.4.5")}});
    WriteIni(ServerSection("z", peer.Port()) + ServerSection("y", peer.Port()));
    LoginThread& login = Make();
    login.SetupNormalLogin("first", "pw-one", "z");
    login.Start();
    ASSERT_TRUE(WaitFor([&] { return peer.Connections() == 1; }));
    login.SetupNormalLogin("other", "pw-new", "y");
    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }, 5000));
    login.Stop();
    login.Start();
    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }, 5000));

    auto logins = peer.Logins();
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0].account, "first");
    EXPECT_EQ(logins[0].secret, "pw-one");
    EXPECT_EQ(logins[0].server, "z");
    EXPECT_EQ(logins[1].account, "other");
    EXPECT_EQ(logins[1].secret, "pw-new");
    EXPECT_EQ(logins[1].server, "y");
}

// A game window's handling of the login result: the text is taken when the message is handled.
std::vector<std::string> g_handledTexts;
LRESULT CALLBACK ResultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == 1027) {
        g_handledTexts.push_back(g_login->TakeLoginResultText());
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(LoginThreadTest, EachResultKeepsItsTextUntilTheWindowHandlesIt)
{
    // A refusal notice and the refused reply right after it: the window handles both messages
    // only once the thread has ended.
    AccountPeer peer({{Refusal(2), Code(1), Expect(), Reply(0, 0, 0, 0, "refused here")}});
    WriteIni(ServerSection("z", peer.Port()));
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ResultProc;
    wc.lpszClassName = "LoginTextWindow";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    HWND window = CreateWindowExA(0, "LoginTextWindow", "game", 0, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    g_handledTexts.clear();

    LoginThread& login = Make(false);
    login.SetLoginResultWindow(window);
    login.SetupNormalLogin("user", "pw", "z");
    login.Start();
    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }, 5000));
    MSG msg{};
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_EQ(g_handledTexts, (std::vector<std::string>{"同一IP登陆太频繁", "refused here"}));
    DestroyWindow(window);
    UnregisterClassA("LoginTextWindow", nullptr);
}

namespace {
void LeaveUnhandled(UINT, WPARAM, LPARAM) {}
}  // namespace

TEST_F(LoginThreadTest, ShutdownForgetsResultsNoWindowHandled)
{
    LoginThread& login = Make(false);
    login.SetResultPoster(LeaveUnhandled);
    login.PostLoginResult("IP被禁止", 1);  // the session ends before its message is handled
    login.Shutdown();
    EXPECT_EQ(login.GetLoginResultText(), "");

    // The next session's first result shows its own text.
    login.PostLoginResult("no such user", 1);
    EXPECT_EQ(login.TakeLoginResultText(), "no such user");
    EXPECT_EQ(login.TakeLoginResultText(), "no such user");
}

TEST_F(LoginThreadTest, MissingServerListFailsWithoutConnecting)
{
    LogTap log;
    LoginThread& login = Make();
    login.SetupNormalLogin("u", "p", "anything");
    login.Start();
    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }));
    auto posted = PostedSoFar();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(posted[0].text, "连接错误");
    const std::string logged = log.Take();
    EXPECT_NE(logged.find("read ini/server.ini error"), std::string::npos);
    EXPECT_EQ(logged.find("conn account server err"), std::string::npos) << "no connect was tried";
}

TEST_F(LoginThreadTest, APortAbove65535IsRefused)
{
    // The number names the peer's port plus 65536: cut to 16 bits it would reach the peer.
    AccountPeer peer({{Code(1), Expect(), Reply(1, 2, 3, 4, "10.0.0.1")}});
    WriteIni("[z]\nAddress=127.0.0.1\nLocalPort=" + std::to_string(peer.Port() + 65536) + "\n");
    LogTap log;
    LoginThread& login = Make();
    login.SetupNormalLogin("u", "p", "z");
    login.Start();
    ASSERT_TRUE(WaitFor([&] { return !login.IsRunning(); }, 5000));
    EXPECT_EQ(peer.Connections(), 0);
    auto posted = PostedSoFar();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(posted[0].text, "连接错误");
    EXPECT_NE(log.Take().find("LocalPort " + std::to_string(peer.Port() + 65536) + " of z is not a port"),
              std::string::npos);
}

TEST_F(LoginThreadTest, StopEndsRetriesAndBlockedReads)
{
    // An unknown section leaves the link without a server: connects fail until Stop.
    WriteIni("[known]\nAddress=127.0.0.1\nLocalPort=1\n");
    LoginThread& login = Make();
    login.SetupNormalLogin("u", "p", "unknown");
    login.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(login.IsRunning());
    login.Stop();
    EXPECT_FALSE(login.IsRunning());
    EXPECT_TRUE(PostedSoFar().empty());

    // A read waiting on a silent server is ended by Stop, not by its time limit.
    AccountPeer silent({{Step(Step::Silence)}});
    WriteIni(ServerSection("quiet", silent.Port()));
    m_settings.readTimeoutMs = 60000;
    m_settings.errorPauseMs = 60000;
    LoginThread& again = Make();
    again.SetupNormalLogin("u", "p", "quiet");
    again.Start();
    ASSERT_TRUE(WaitFor([&] { return silent.Connections() == 1; }));
    auto before = std::chrono::steady_clock::now();
    again.Stop();
    EXPECT_FALSE(again.IsRunning());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
}

TEST_F(LoginThreadTest, HangingConnectsAreCutByTheirLimitAndByStop)
{
    // Connects to it wait for an answer that never comes.
    gctest::UnansweredListener stuck;
    ASSERT_TRUE(stuck.Filled());
    WriteIni(ServerSection("stuck", stuck.Port()));

    {
        LogTap log;
        m_settings.connectTimeoutMs = 100;
        LoginThread& login = Make();
        login.SetupNormalLogin("u", "p", "stuck");
        login.Start();
        EXPECT_TRUE(log.WaitForLines("conn account server err", 2)) << "each connect ends at its limit and is retried";
        login.Stop();
    }

    m_settings.connectTimeoutMs = 60000;
    LoginThread& again = Make();
    again.SetupNormalLogin("u", "p", "stuck");
    again.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto before = std::chrono::steady_clock::now();
    again.Stop();
    EXPECT_FALSE(again.IsRunning());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    EXPECT_TRUE(PostedSoFar().empty());
}

TEST_F(LoginThreadTest, SocketLibraryFailureIsReported)
{
    WriteIni(ServerSection("s", 1));
    Win32SetSocketStartupFailure(WSASYSNOTREADY);
    LoginThread& login = Make();
    login.SetupNormalLogin("u", "p", "s");
    login.Start();
    bool ended = WaitFor([&] { return !login.IsRunning(); });
    Win32SetSocketStartupFailure(0);
    ASSERT_TRUE(ended);
    auto posted = PostedSoFar();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 1u);
    EXPECT_EQ(posted[0].text, "连接错误");
}

}  // namespace
