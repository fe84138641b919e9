// The decoding half of the message parser: wire payloads into script tables, and the world's
// parser.
#include "network/CMessageParse.h"

#include <atomic>
#include <string>

#include <google/protobuf/io/coded_stream.h>

#include "luaex.h"
#include "network/TableDecoding.h"
#include "network/WirePlan.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::io::CodedInputStream;

std::atomic<CMessageParse*> g_pWorldParse{nullptr};

// Decodes into the table on the stack top, or with makeTable into a new one pushed.
void DecodeBytes(lua_State* L, const Descriptor* descriptor, const uint8_t* data, size_t size, bool makeTable)
{
    const MessagePlan* plan = PlanFor(descriptor);
    if (!plan || !lua_checkstack(L, static_cast<int>(plan->lists.size()) + kDecodeStackPerLevel + 1)) {
        if (makeTable)
            lua_newtable(L);
        return;
    }
    const int keys = PushKeyTable(L, *plan);
    const int top = keys - 1;
    if (!makeTable)
        lua_pushvalue(L, top);  // the level works on the stack top
    // Payloads read to their end without a fault take the one pass; the stepwise decoder
    // gives every other one its table.
    if (!DecodeTableOnePass(L, keys, *plan, data, size, makeTable))
        DecodeTableStepwise(L, keys, *plan, data, size, makeTable);
    if (makeTable)
        lua_replace(L, keys);  // the new table takes the key table's slot: the stack is top + 1
    else
        lua_settop(L, top);
}

}  // namespace

void CMessageParse::DecodeToLuaTable(lua_State* L, const Descriptor* descriptor, CodedInputStream* input)
{
    if (!L || !descriptor || !input || lua_gettop(L) < 1 || !lua_istable(L, -1))
        return;
    // The decoder works on contiguous bytes: an array stream's are taken in place, any other
    // stream's are gathered first.
    const void* data = nullptr;
    int size = 0;
    std::string gathered;
    while (input->GetDirectBufferPointer(&data, &size) && size > 0) {
        gathered.append(static_cast<const char*>(data), static_cast<size_t>(size));
        input->Skip(size);
    }
    DecodeBytes(L, descriptor, reinterpret_cast<const uint8_t*>(gathered.data()), gathered.size(), false);
}

void CMessageParse::PushPayloadTable(lua_State* L, const Descriptor* descriptor, const uint8_t* payload,
                                     int size)
{
    if (!L)
        return;
    if (!payload || size < 0)
        size = 0;
    DecodeBytes(L, descriptor, payload, static_cast<size_t>(size), true);
}

CMessageParse* WorldMessageParse()
{
    return g_pWorldParse.load(std::memory_order_acquire);
}

void SetWorldMessageParse(CMessageParse* parse)
{
    g_pWorldParse.store(parse, std::memory_order_release);
}
