#pragma once
// The rows of the lobby's script functions. A forward is a global or a "CGameObj" method that
// reads its arguments by one spec each, ends without a request when a spec's skip condition
// holds, and hands the values in script order to one request of the lobby state, whose 1 or 0 it
// drops; a getter hands one cached list over as a table of records.
//
//   {"PlayerTalkToFriends", LobbyGlobal<&CLobbyState::TalkToFriend, lobbyarg::NonZero, lobbyarg::NonEmpty>},
//   {"SellSpirit", LobbyMethod<&CLobbyState::SellSpirit, 1, lobbyarg::Number>},
//
// A global tests the exact count (none when it takes no argument) and each argument's type,
// reading it right after its test (ScriptArgs). A method of "CGameObj" tests no type and raises
// nothing: where its row gives a count it compares the values on the stack, the receiver
// included, with 1 plus that count, then reads its arguments untested from place 2 (absent: 0,
// the empty text, false). A request is a member of CLobbyState or a function taking it first.
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "Ludrack/ScriptFunc/ScriptSecretArg.h"
#include "lobby/LobbyState.h"
#include "lobby/SecretText.h"
#include "script/ScriptBinding.h"

namespace lobbyarg {

// A number as the request's 32-bit value.
struct Number {
    using Value = uint32_t;
    static bool Tested(ScriptArgs& args, Value& out) { return args.UInt32(out); }
    static void Untested(lua_State* L, int index, Value& out) { out = static_cast<uint32_t>(MethodArgInt(L, index)); }
    static bool Skips(Value) { return false; }
};
// A number whose 32-bit value 0 makes no request.
struct NonZero : Number {
    static bool Skips(Value value) { return value == 0; }
};
// A number read without a type test (a table or a text that is no number reads 0), for the
// global that takes what it is given.
struct AnyNumber : Number {
    static bool Tested(ScriptArgs& args, Value& out)
    {
        out = ScriptToUInt32(args.ReadNumber(args.Next()));
        args.MoveTo(args.Next() + 1);
        return true;
    }
};
// A number as a flag: true when its truncation is non-zero (0.5 is false).
struct Flag {
    using Value = bool;
    static bool Tested(ScriptArgs& args, Value& out) { return args.Flag(out); }
    static void Untested(lua_State* L, int index, Value& out) { out = ScriptToFlag(luaex_tonumber(L, index, 0.0)); }
    static bool Skips(Value) { return false; }
};
// A truth value in the script's sense (absent: false).
struct Boolean {
    using Value = bool;
    static bool Tested(ScriptArgs& args, Value& out) { return args.Boolean(out); }
    static void Untested(lua_State* L, int index, Value& out) { out = MethodArgBool(L, index); }
    static bool Skips(Value) { return false; }
};
// A text, copied at once; the request converts it to UTF-16.
struct Text {
    using Value = std::string;
    static bool Tested(ScriptArgs& args, Value& out) { return args.String(out); }
    static void Untested(lua_State* L, int index, Value& out) { out = luaex_tostring(L, index, ""); }
    static bool Skips(const Value&) { return false; }
};
// A text whose empty form makes no request.
struct NonEmpty : Text {
    static bool Skips(const Value& value) { return value.empty(); }
};
// A password: the interpreter's text straight into a SecretText (lobby/SecretText.h); an empty
// one makes no request.
struct Secret {
    using Value = SecretText;
    static bool Tested(ScriptArgs& args, Value& out) { return ReadSecretArg(args, out); }
    static void Untested(lua_State* L, int index, Value& out) { out.Assign(luaex_tostring(L, index, "")); }
    static bool Skips(const Value& value) { return value.Empty(); }
};

}  // namespace lobbyarg

namespace lobbyforward {

template <auto Request, class... Args, class Values, size_t... I>
void CallUnlessSkipped(Values& values, std::index_sequence<I...>)
{
    if ((Args::Skips(std::get<I>(values)) || ...)) return;
    std::invoke(Request, CLobbyState::Instance(), std::get<I>(values)...);
}

}  // namespace lobbyforward

// A global: the exact count of Args (none tested without arguments), each argument tested and
// read in order, then the skips, then the request. Returns no value.
template <auto Request, class... Args>
int LobbyGlobal(lua_State* L)
{
    ScriptArgs args(L);
    if (sizeof...(Args) > 0 && !args.Exactly(static_cast<int>(sizeof...(Args)))) return 0;
    std::tuple<typename Args::Value...> values;
    const bool read = [&]<size_t... I>(std::index_sequence<I...>) {
        return (Args::Tested(args, std::get<I>(values)) && ...);
    }(std::index_sequence_for<Args...>());
    if (!read) return 0;
    lobbyforward::CallUnlessSkipped<Request, Args...>(values, std::index_sequence_for<Args...>());
    return 0;
}

// A method of "CGameObj" with no count test.
inline constexpr int kUncounted = -1;

// A method of "CGameObj": the count with the receiver when Count is not kUncounted, the
// arguments read untested from place 2, then the skips, then the request. Returns no value.
template <auto Request, int Count, class... Args>
int LobbyMethod(lua_State* L)
{
    if (Count != kUncounted && luaex_gettop(L) != 1 + Count) return 0;
    std::tuple<typename Args::Value...> values;
    [&]<size_t... I>(std::index_sequence<I...>) {
        (Args::Untested(L, 2 + static_cast<int>(I), std::get<I>(values)), ...);
    }(std::index_sequence_for<Args...>());
    lobbyforward::CallUnlessSkipped<Request, Args...>(values, std::index_sequence_for<Args...>());
    return 0;
}

// A getter of one cached list of the lobby state (a member giving it), as a list of records with
// the fields given: nothing is tested, and an empty list gives an empty table.
template <auto List, const auto& Fields>
int LobbyListGetter(lua_State* L)
{
    ScriptResults out(L);
    out.RecordList((CLobbyState::Instance().*List)(), Fields);
    return out.Count();
}
