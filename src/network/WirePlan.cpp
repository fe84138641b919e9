#include "network/WirePlan.h"

#include <algorithm>
#include <new>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/wire_format_lite.h>

#include "luaex.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::internal::WireFormatLite;

// Field numbers up to this are found by index; the schema's stay far below it.
constexpr int kIndexedNumbers = 1024;

// Registry key of the per-state key table: the address is unique to this module.
char g_keyTableTag;
// The key table is also filed under the tag of each highest slot a plan has asked for, once its
// keys up to there are interned: finding it there needs no check of its contents.
constexpr int kTaggedSlots = 4096;
char g_keysUpToTags[kTaggedSlots];
// A plan's interned names are filed in the registry under the tag of its id.
constexpr int kTaggedPlans = 1024;
char g_namesTags[kTaggedPlans];
const char kCountKey[] = "nNum";

// The text of a key slot.
struct KeyName {
    const char* text;
    size_t size;
};

struct Plans {
    std::mutex lock;
    std::unordered_map<const Descriptor*, std::unique_ptr<MessagePlan>> byDescriptor;
    std::vector<KeyName> keyNames{{nullptr, 0}, {kCountKey, sizeof(kCountKey) - 1}};  // by slot
    int nextId = 1;
};

Plans& AllPlans()
{
    static Plans* plans = new Plans();  // never destroyed: plans are used up to the process end
    return *plans;
}

WireKind KindOf(const FieldDescriptor* field)
{
    switch (field->type()) {
    case FieldDescriptor::TYPE_UINT32: return WireKind::UInt32;
    case FieldDescriptor::TYPE_INT32:
    case FieldDescriptor::TYPE_ENUM: return WireKind::Int32;
    case FieldDescriptor::TYPE_SINT32: return WireKind::SInt32;
    case FieldDescriptor::TYPE_UINT64: return WireKind::UInt64;
    case FieldDescriptor::TYPE_INT64: return WireKind::Int64;
    case FieldDescriptor::TYPE_SINT64: return WireKind::SInt64;
    case FieldDescriptor::TYPE_BOOL: return WireKind::Bool;
    case FieldDescriptor::TYPE_FIXED32: return WireKind::Fixed32;
    case FieldDescriptor::TYPE_SFIXED32: return WireKind::SFixed32;
    case FieldDescriptor::TYPE_FLOAT: return WireKind::Float;
    case FieldDescriptor::TYPE_FIXED64: return WireKind::Fixed64;
    case FieldDescriptor::TYPE_SFIXED64: return WireKind::SFixed64;
    case FieldDescriptor::TYPE_DOUBLE: return WireKind::Double;
    case FieldDescriptor::TYPE_STRING:
    case FieldDescriptor::TYPE_BYTES: return WireKind::Text;
    case FieldDescriptor::TYPE_MESSAGE: return WireKind::Message;
    case FieldDescriptor::TYPE_GROUP: return WireKind::Group;
    }
    return WireKind::Other;
}

// Builds the plan and those of the types it nests; the caller holds the plans' lock. A plan is
// entered before its fields are filled, so a type that contains itself finds its own plan.
const MessagePlan* BuildPlan(Plans& plans, const Descriptor* descriptor)
{
    auto found = plans.byDescriptor.find(descriptor);
    if (found != plans.byDescriptor.end())
        return found->second.get();
    auto owned = std::make_unique<MessagePlan>();
    MessagePlan* plan = owned.get();
    plans.byDescriptor.emplace(descriptor, std::move(owned));
    plan->descriptor = descriptor;
    plan->id = plans.nextId++;
    plan->fields.resize(static_cast<size_t>(descriptor->field_count()));
    int highest = 0;
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const FieldDescriptor* field = descriptor->field(i);
        FieldPlan& f = plan->fields[static_cast<size_t>(i)];
        f.field = field;
        f.index = i;
        f.kind = KindOf(field);
        f.wireType = static_cast<uint8_t>(
            WireFormatLite::WireTypeForFieldType(static_cast<WireFormatLite::FieldType>(field->type())));
        f.repeated = field->is_repeated();
        f.packable = field->is_repeated() && field->is_packable();
        f.number = static_cast<uint32_t>(field->number());
        f.tag = WireFormatLite::MakeTag(field->number(), static_cast<WireFormatLite::WireType>(f.wireType));
        f.name = field->name().data();
        f.nameSize = field->name().size();
        f.key = static_cast<int>(plans.keyNames.size());
        plans.keyNames.push_back({f.name, f.nameSize});
        if (f.repeated) {
            f.list = static_cast<int>(plan->lists.size());
            plan->lists.push_back(i);
        }
        if (field->number() > highest)
            highest = field->number();
    }
    plan->byNumber.assign(static_cast<size_t>(std::min(highest, kIndexedNumbers) + 1), -1);
    for (size_t i = 0; i < plan->fields.size(); ++i)
        if (plan->fields[i].number < plan->byNumber.size())
            plan->byNumber[plan->fields[i].number] = static_cast<int16_t>(i);
    for (FieldPlan& f : plan->fields)
        if (f.kind == WireKind::Message || f.kind == WireKind::Group)
            f.nested = BuildPlan(plans, f.field->message_type());
    // Every type this one nests has its slots by now, also one that nests this one again.
    plan->keysUpTo = static_cast<int>(plans.keyNames.size()) - 1;
    return plan;
}

// Pushes the registry table under the tag, creating it on first use.
int PushRegistryTable(lua_State* L, const void* tag)
{
    lua_pushlightuserdata(L, const_cast<void*>(tag));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, const_cast<void*>(tag));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    return lua_gettop(L);
}

}  // namespace

const MessagePlan* PlanFor(const Descriptor* descriptor)
{
    if (!descriptor)
        return nullptr;
    // Plans are never freed, so a thread may keep the ones it has looked up without the lock.
    // One thread-local record, so that a look-up reaches thread storage once.
    struct Known {
        const Descriptor* lastDescriptor = nullptr;
        const MessagePlan* lastPlan = nullptr;
        std::unordered_map<const Descriptor*, const MessagePlan*> all;
    };
    thread_local Known known;
    if (descriptor == known.lastDescriptor)
        return known.lastPlan;
    const MessagePlan* plan = nullptr;
    if (auto it = known.all.find(descriptor); it != known.all.end()) {
        plan = it->second;
    } else {
        {
            Plans& plans = AllPlans();
            std::lock_guard<std::mutex> guard(plans.lock);
            plan = BuildPlan(plans, descriptor);
        }
        known.all.emplace(descriptor, plan);
    }
    known.lastDescriptor = descriptor;
    known.lastPlan = plan;
    return plan;
}

int PushKeyTable(lua_State* L, const MessagePlan& plan)
{
    const bool tagged = plan.keysUpTo < kTaggedSlots;
    if (tagged) {
        lua_pushlightuserdata(L, &g_keysUpToTags[plan.keysUpTo]);
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_istable(L, -1))
            return lua_gettop(L);
        lua_pop(L, 1);
    }
    const int keys = PushRegistryTable(L, &g_keyTableTag);
    // The slots are filled from 1 without a gap: the plan's highest tells whether all are there.
    lua_rawgeti(L, keys, plan.keysUpTo);
    const bool interned = lua_type(L, -1) != LUA_TNIL;
    lua_settop(L, keys);
    if (!interned) {
        const int first = static_cast<int>(lua_objlen(L, keys)) + 1;
        // Copied under the lock, interned after it: making strings may run collectors.
        std::vector<KeyName> names;
        {
            Plans& plans = AllPlans();
            std::lock_guard<std::mutex> guard(plans.lock);
            names.assign(plans.keyNames.begin() + first, plans.keyNames.end());
        }
        for (size_t n = 0; n < names.size(); ++n) {
            lua_pushlstring(L, names[n].text, names[n].size);
            lua_rawseti(L, keys, first + static_cast<int>(n));
        }
    }
    if (tagged) {
        lua_pushlightuserdata(L, &g_keysUpToTags[plan.keysUpTo]);
        lua_pushvalue(L, keys);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    return keys;
}

void PushCountKey(lua_State* L, int keyTable) { lua_rawgeti(L, keyTable, kCountKeySlot); }

uint64_t InternedNames::SlotsFor(size_t fields)
{
    uint64_t slots = 2;
    while (slots < 2 * fields)
        slots *= 2;
    return slots;
}

InternedNames* InternedNames::Make(void* block, uint64_t slots)
{
    auto* names = new (block) InternedNames(slots - 1);
    for (uint64_t i = 0; i < slots; ++i)
        names->Slots()[i] = Entry{nullptr, nullptr, nullptr, 0, WireKind::Other, false};
    return names;
}

void InternedNames::Add(const char* text, const FieldPlan& field, const InternedNames* nested)
{
    uint64_t slot = Slot(text);
    while (Slots()[slot].text)
        slot = (slot + 1) & m_nMask;
    const bool single = !field.repeated && field.kind != WireKind::Message && field.kind != WireKind::Group;
    Slots()[slot] = Entry{text, &field, nested, field.tag, field.kind, single};
}

namespace {

// Finds or makes the names in the key table, under the negative of the plan's id apart from the
// key slots, with those of the nested types.
const InternedNames& NamesIn(lua_State* L, int keyTable, const MessagePlan& plan)
{
    lua_rawgeti(L, keyTable, -plan.id);
    const void* made = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (made)
        return *static_cast<const InternedNames*>(made);
    const uint64_t slots = InternedNames::SlotsFor(plan.fields.size());
    InternedNames* names = InternedNames::Make(lua_newuserdata(L, InternedNames::BlockSize(slots)), slots);
    // Filed before the nested types are made, so that a type nesting itself finds itself.
    lua_rawseti(L, keyTable, -plan.id);
    for (const FieldPlan& field : plan.fields) {
        const InternedNames* nested = field.nested ? &NamesIn(L, keyTable, *field.nested) : nullptr;
        PushKey(L, keyTable, field);
        names->Add(lua_tostring(L, -1), field, nested);
        lua_pop(L, 1);
    }
    return *names;
}

}  // namespace

const InternedNames& PlanNames(lua_State* L, const MessagePlan& plan)
{
    // Also filed in the registry under the plan's own tag, so that finding them takes no look-up
    // of the key table; the key table keeps them and the names they point to.
    const bool tagged = plan.id < kTaggedPlans;
    if (tagged) {
        lua_pushlightuserdata(L, &g_namesTags[plan.id]);
        lua_rawget(L, LUA_REGISTRYINDEX);
        const void* found = lua_touserdata(L, -1);
        lua_pop(L, 1);
        if (found)
            return *static_cast<const InternedNames*>(found);
    }
    const int keys = PushKeyTable(L, plan);
    const InternedNames& names = NamesIn(L, keys, plan);
    if (tagged) {
        lua_pushlightuserdata(L, &g_namesTags[plan.id]);
        lua_rawgeti(L, keys, -plan.id);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_settop(L, keys - 1);
    return names;
}
