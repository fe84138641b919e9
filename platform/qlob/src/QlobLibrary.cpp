// The three library functions, the pump and the test controls.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "QlobState.h"

namespace qlob {

// Keeps all library state in one object and runs the login cycle on it: InitQuorl reads the
// scripted lobby's settings, LoginZorvUser creates the objects, Pump delivers queued results to
// the login's handler, and Release and ShutdownQuorl let the objects go. Requests end in Record,
// which lets the scripted lobby answer first and then stores the request if a test wants it. Only
// the latest login is live, and Pump works for that one alone. The state is reached without a
// lock, so calls must not overlap across threads.
LibraryState& State()
{
    static LibraryState state;
    return state;
}

namespace {

// The value of name="..." inside the first element called tag, or "" when absent.
std::string Attribute(const std::string& xml, const char* tag, const char* name)
{
    const size_t at = xml.find(std::string("<") + tag);
    if (at == std::string::npos) return "";
    const size_t end = xml.find('>', at);
    const std::string element = xml.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The leading space keeps a name from matching the tail of a longer one: a search for id finds
    // the 7 in id="7" but passes over uid="7".
    const std::string key = std::string(" ") + name + "=\"";
    const size_t from = element.find(key);
    if (from == std::string::npos) return "";
    const size_t start = from + key.size();
    const size_t close = element.find('"', start);
    return close == std::string::npos ? "" : element.substr(start, close - start);
}

void ReadConfiguration(const char16_t* config)
{
    std::ifstream file(Utf8(config));
    if (!file) return;
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    // Filled locally and stored only at the end, so each early return leaves the current setting
    // as it was. Attributes absent from the file keep the defaults of ScriptedLobby.
    test::ScriptedLobby lobby;
    const std::string port = Attribute(xml, "BattleServer", "port");
    if (port.empty()) return;
    const unsigned long value = std::strtoul(port.c_str(), nullptr, 10);
    // strtoul gives 0 for text that is no number and ULONG_MAX on overflow, so this test catches
    // those too; 65535 passes, 65536 is refused, and the cast below loses nothing.
    if (value == 0 || value > 65535) {
        std::fprintf(stderr, "qlob: battle server port %s refused\n", port.c_str());
        return;
    }
    lobby.enabled = true;
    lobby.battlePort = static_cast<uint16_t>(value);
    const std::string address = Attribute(xml, "BattleServer", "address");
    if (!address.empty()) lobby.battleAddress = address;
    const std::string roleId = Attribute(xml, "Role", "id");
    if (!roleId.empty()) lobby.roleId = static_cast<uint32_t>(std::strtoul(roleId.c_str(), nullptr, 10));
    const std::string roleName = Attribute(xml, "Role", "name");
    if (!roleName.empty()) lobby.roleName = roleName;
    State().scripted = lobby;
}

// The key of the secret marks, drawn once per process (a reset keeps it, so marks a test made
// before its reset still compare).
uint64_t MarkKey()
{
    static const uint64_t key = [] {
        std::random_device source;
        return (static_cast<uint64_t>(source()) << 32) ^ source();
    }();
    return key;
}

}  // namespace

std::string Utf8(const char16_t* text)
{
    std::string out;
    if (!text) return out;
    for (const char16_t* p = text; *p; ++p) {
        uint32_t c = *p;
        // Reading p[1] stays within the text, since *p is not the terminator. The pair D83D DE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra step of p skips its second half.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string GuidText(const SGuid* guid)
{
    if (!guid) return "null";
    char text[33];
    std::snprintf(text, sizeof(text), "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", guid->Data1, guid->Data2,
                  guid->Data3, guid->Data4[0], guid->Data4[1], guid->Data4[2], guid->Data4[3], guid->Data4[4],
                  guid->Data4[5], guid->Data4[6], guid->Data4[7]);
    return text;
}

std::string SecretArg(const char16_t* text) { return test::SecretMark(text); }

bool Record(const char* op, std::vector<std::string> args)
{
    LibraryState& state = State();
    // Runs before the arguments are moved into the record below. With accept false no answer is
    // scripted, yet the request is still recorded.
    if (state.accept) ScriptAnswer(op, args);
    if (state.recordCapacity > 0) {
        // A full record loses its oldest entry: with a capacity of 2, the third request pushes out
        // the first and the drop count becomes 1.
        if (state.requests.size() >= state.recordCapacity) {
            state.requests.pop_front();
            ++state.droppedRequests;
        }
        state.requests.push_back({op, std::move(args)});
    }
    return state.accept;
}

void ForgetLogin(const ZorvUserImpl* user)
{
    LibraryState& state = State();
    // Cleared before the erase, which destroys the object, so live does not dangle.
    if (state.live == user) state.live = nullptr;
    std::erase_if(state.users, [user](const std::unique_ptr<ZorvUserImpl>& held) { return held.get() == user; });
}

ZorvUserImpl::ZorvUserImpl(IZorvUserHandler& handler) : m_handler(handler), m_social(*this)
{
    // Points the base's field at the member object, so the social object shares the user object's
    // lifetime and must not be deleted on its own.
    m_pSocial = &m_social;
}

ZorvUserImpl::~ZorvUserImpl() = default;

bool SocialImpl::Release()
{
    LibraryState& state = State();
    if (state.insidePump) {
        // The object would be gone under the pump that is still delivering through it.
        ++state.violations;
        std::fprintf(stderr, "qlob: Release called from inside Pump, refused\n");
        return false;
    }
    ++state.releases;
    m_bReleased = true;
    // The last login's user object may still serve requests after this release; an earlier
    // login's objects are unreachable from now on. This object goes with them: nothing of it is
    // touched after.
    if (state.live != &m_user) ForgetLogin(&m_user);
    return true;
}

bool SocialImpl::Pump()
{
    LibraryState& state = State();
    // Also stops a handler from pumping again while a delivery is running, and an older login from
    // taking results meant for the live one.
    if (m_bReleased || state.insidePump || state.live != &m_user) return false;
    ++state.pumps;
    // Results queued by the handlers during this pump wait for the next one.
    std::deque<test::Result> due;
    // The swap leaves the shared queue empty, so the loop runs over a batch that handlers cannot
    // add to. With two results due and the first queueing a third, this pump delivers two and the
    // next one the third.
    due.swap(state.results);
    state.insidePump = true;
    for (test::Result& result : due) result(m_user.m_handler);
    state.insidePump = false;
    return true;
}

void InitQuorl(const char16_t* config, const char16_t* /*second*/, unsigned /*flags*/)
{
    ++State().inits;
    ReadConfiguration(config);
}

CZorvUser* LoginZorvUser(const char16_t* server, unsigned short port, unsigned long data, EAccountType type,
                         unsigned long uin, IZorvUserHandler& handler, unsigned /*flags*/)
{
    LibraryState& state = State();
    state.lastLogin = {Utf8(server), port, data, uin, static_cast<uint32_t>(type)};
    // A refused login changes only lastLogin: the earlier objects, the live one and the queued
    // results stay.
    if (state.loginFails || !server || port == 0) return nullptr;
    // The module replaces its objects with the new ones: a released last login is done with.
    if (state.live && state.live->m_social.m_bReleased) ForgetLogin(state.live);
    // An earlier login that was not released stays in users but stops being live, so HeldLogins
    // can give 2 until that login's own Release removes it.
    state.users.push_back(std::make_unique<ZorvUserImpl>(handler));
    state.live = state.users.back().get();
    // Results queued for the previous login must not reach the new handler. This comes before
    // ScriptLoginAnswer, whose answer would otherwise be thrown away.
    state.results.clear();
    ScriptLoginAnswer();
    return state.live;
}

// Destroys the objects of all logins, released or not, so pointers from LoginZorvUser are invalid
// afterwards. Recorded requests and test settings stay until Reset.
void ShutdownQuorl(unsigned /*flags*/)
{
    LibraryState& state = State();
    ++state.shutdowns;
    state.results.clear();
    state.live = nullptr;
    state.users.clear();
}

namespace test {

void Reset()
{
    State() = LibraryState();
}
void QueueResult(Result result) { State().results.push_back(std::move(result)); }
size_t PendingResults() { return State().results.size(); }
void RecordRequests(size_t capacity)
{
    LibraryState& state = State();
    state.recordCapacity = std::min(capacity, kMaxRecordedRequests);
    while (state.requests.size() > state.recordCapacity) {
        state.requests.pop_front();
        ++state.droppedRequests;
    }
    if (state.recordCapacity == 0) ClearRequests();
}
std::vector<Request> Requests() { return {State().requests.begin(), State().requests.end()}; }
size_t DroppedRequests() { return State().droppedRequests; }
std::string SecretMark(const char16_t* text)
{
    if (!text) return "null";
    // Keyed FNV-1a over the UTF-16 units, mixed once more with the key at the end.
    constexpr uint64_t kPrime = 0x100000001B3ull;
    const uint64_t key = MarkKey();
    // The key enters the start value, so it affects each later step; the unsigned multiplication
    // wraps modulo 2 to the power 64. An empty text skips the loop and still gets a mark, unlike
    // null.
    uint64_t hash = 0xCBF29CE484222325ull ^ key;
    for (const char16_t* p = text; *p; ++p) {
        hash ^= static_cast<uint64_t>(*p);
        hash *= kPrime;
    }
    hash ^= key >> 7;
    hash *= kPrime;
    char mark[32];
    std::snprintf(mark, sizeof(mark), "secret:%016llx", static_cast<unsigned long long>(hash));
    return mark;
}
size_t HeldLogins() { return State().users.size(); }
void ClearRequests()
{
    State().requests.clear();
    State().droppedRequests = 0;
}
void SetAccept(bool accept) { State().accept = accept; }
void SetLoginFails(bool fails) { State().loginFails = fails; }
void SetScriptedLobby(const ScriptedLobby& lobby) { State().scripted = lobby; }
const ScriptedLobby& GetScriptedLobby() { return State().scripted; }
bool InsidePump() { return State().insidePump; }
int GuardViolations() { return State().violations; }
int InitCount() { return State().inits; }
int ShutdownCount() { return State().shutdowns; }
int ReleaseCount() { return State().releases; }
int PumpCount() { return State().pumps; }
const LoginCall& LastLogin() { return State().lastLogin; }

}  // namespace test
}  // namespace qlob
