// The encoder tells a script key's field by the address of its interned text. Against the plain
// comparison of names it replaced: for every type of the game's schema and of the test schema,
// every field's name, names built at run time, and near misses (one byte more or less, another
// case, a changed byte, an embedded zero) find exactly the field of that name, or none.
#include "CodecFixture.h"

#include <string>
#include <vector>

#include <google/protobuf/descriptor.h>

#include "MsgGeneration.pb.h"
#include "network/WirePlan.h"

namespace codectest {
namespace {

const FieldPlan* ByComparison(const MessagePlan& plan, const std::string& name)
{
    for (const FieldPlan& f : plan.fields)
        if (std::string(f.name, f.nameSize) == name)
            return &f;
    return nullptr;
}

std::vector<std::string> Candidates(const MessagePlan& plan)
{
    std::vector<std::string> names = {"", "nNum", "x", "ID"};
    for (const FieldPlan& f : plan.fields) {
        const std::string name(f.name, f.nameSize);
        names.push_back(name);
        names.push_back(name + "_");
        names.push_back(name.substr(0, name.size() - 1));
        names.push_back(name.substr(1));
        std::string other = name;
        other[other.size() / 2] ^= 0x20;  // another case, or another byte
        names.push_back(other);
        names.push_back(name + std::string(1, '\0'));
    }
    return names;
}

class FieldNamesByAddress : public CodecFixture {};

TEST_F(FieldNamesByAddress, FindTheFieldOfExactlyThatName)
{
    std::vector<const google::protobuf::Descriptor*> types = {TestType("Every"), TestType("Node")};
    const google::protobuf::FileDescriptor* file = MsgDamage::descriptor()->file();
    for (int i = 0; i < file->message_type_count(); ++i)
        types.push_back(file->message_type(i));
    int found = 0, checked = 0;
    for (const google::protobuf::Descriptor* type : types) {
        const MessagePlan* plan = PlanFor(type);
        ASSERT_NE(plan, nullptr);
        const InternedNames& names = PlanNames(L, *plan);
        EXPECT_EQ(lua_gettop(L), 0) << type->name();
        for (const std::string& name : Candidates(*plan)) {
            // Built apart from the plan's own copy, as a script's key would be.
            lua_pushlstring(L, name.data(), name.size());
            const InternedNames::Entry* entry = names.Find(lua_tostring(L, -1));
            lua_pop(L, 1);
            const FieldPlan* field = entry ? entry->field : nullptr;
            if (field && field->nested) {
                EXPECT_EQ(entry->nested, &PlanNames(L, *field->nested)) << type->name() << "." << name;
            }
            EXPECT_EQ(field, ByComparison(*plan, name)) << type->name() << "." << name;
            found += field != nullptr;
            ++checked;
        }
        lua_settop(L, 0);
    }
    EXPECT_GT(found, 250);
    EXPECT_GT(checked, 1500);
}

}  // namespace
}  // namespace codectest
