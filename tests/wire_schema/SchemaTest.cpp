// The compiled schema must match the wire contract with the battle server exactly.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "MsgGeneration.pb.h"

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

namespace {

// Starts from one message, since a generated descriptor leads back to the file that declares it.
const FileDescriptor* SchemaFile()
{
    return MsgDamage::descriptor()->file();
}

// Depth first, a type before the types inside it. The function is not called for d itself, so a
// caller that wants the whole tree has to handle the top message separately.
void ForEachNested(const Descriptor* d, const std::function<void(const Descriptor*)>& fn)
{
    for (int i = 0; i < d->nested_type_count(); ++i) {
        fn(d->nested_type(i));
        ForEachNested(d->nested_type(i), fn);
    }
}

// Labels and types are kept by name, so a mismatch prints as words and an unexpected kind of field
// shows up as an extra key.
struct Tally {
    int topLevel = 0, nested = 0, enums = 0, fields = 0, defaults = 0;
    std::map<std::string, int> labels, types;
};

// Counts the fields and enums declared directly in d, not those of nested types; the caller runs
// it once per type, and a second run would count twice. topLevel and nested are the caller's to
// fill in.
void CountMessage(const Descriptor* d, Tally& t)
{
    t.enums += d->enum_type_count();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        ++t.fields;
        ++t.labels[f->is_required() ? "required" : f->is_repeated() ? "repeated" : "optional"];
        ++t.types[f->type_name()];
        // True just for a default written in the schema, so a field declared with default 0 counts
        // although it would read 0 without it.
        if (f->has_default_value())
            ++t.defaults;
        // Packing would turn a repeated number into one length-delimited run, a different byte
        // layout from one tag per element.
        EXPECT_FALSE(f->is_packed()) << f->full_name();
        // Numbers run 1, 2, 3 ... in declaration order.
        EXPECT_EQ(f->number(), i + 1) << f->full_name();
    }
}

}  // namespace

TEST(WireSchema, FileShapeAndTotals)
{
    const FileDescriptor* file = SchemaFile();
    EXPECT_EQ(file->name(), "MsgGeneration.proto");
    // With no package, full names carry no prefix, which is why the lookups by name below can use
    // MsgDamage.TargetInfo as it stands.
    EXPECT_EQ(file->package(), "");
    EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO2);
    EXPECT_EQ(file->dependency_count(), 0);
    // No enums at file level, so the count of 20 below comes entirely from enums inside messages.
    EXPECT_EQ(file->enum_type_count(), 0);
    EXPECT_EQ(file->extension_count(), 0);
    EXPECT_EQ(file->service_count(), 0);

    Tally t;
    t.topLevel = file->message_type_count();
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* top = file->message_type(i);
        CountMessage(top, t);
        ForEachNested(top, [&](const Descriptor* n) {
            ++t.nested;
            CountMessage(n, t);
        });
    }
    EXPECT_EQ(t.topLevel, 47);
    EXPECT_EQ(t.nested, 16);
    EXPECT_EQ(t.enums, 20);
    // The sums cross-check: 233 + 58 + 19 labels and the nine type counts both give 310. The 11
    // group and 5 message fields match the 16 nested types. A field that changes just its label or
    // type keeps the total and is caught by the maps instead.
    EXPECT_EQ(t.fields, 310);
    EXPECT_EQ(t.defaults, 31);
    EXPECT_EQ(t.labels, (std::map<std::string, int>{{"required", 233}, {"optional", 58}, {"repeated", 19}}));
    EXPECT_EQ(t.types, (std::map<std::string, int>{{"uint32", 200}, {"float", 34}, {"enum", 20}, {"uint64", 16},
                                                   {"string", 12}, {"group", 11}, {"int32", 10},
                                                   {"message", 5}, {"bool", 2}}));
}

TEST(WireSchema, TopLevelDeclarationOrder)
{
    const char* const order[] = {
        "MsgBattleInfo", "MsgInstance", "MsgInstanceInfo", "MsgQuit", "MsgRegister", "MsgAction",
        "MsgDamage", "MsgDelPlayer", "MsgItem", "MsgItemInfo", "MsgMasterAction", "MsgPing", "MsgPlayer",
        "MsgPlayerAction", "MsgPlayerAttackPlace", "MsgPlayerAttackTarget", "MsgPlayerDefendRequest",
        "MsgPlayerFollowTarget", "MsgPlayerHoldRequest", "MsgPM", "MsgRoom", "MsgSkillActive",
        "MsgSkillSwitch", "MsgState", "MsgTalk", "MsgUserAttrib", "MsgVirtualTime", "MsgMonster",
        "MsgVoice", "MsgPlayerMoveRequest", "MsgMagicUpLevel", "MsgSkillInfo", "MsgRandMagicInfo",
        "MsgBackPackItemSort", "MsgInstanceGen", "MsgTest", "MsgNameplate", "MsgEvaluate",
        "MsgHeroKill", "MsgSkillCd", "MsgRobot", "MsgLoadingInfo", "MsgLoadingProgress",
        "MsgFreshPlayerMoveRequest", "MsgUseMicroItem", "MsgSpiritProp", "MsgFleePlayerInfo"};
    const FileDescriptor* file = SchemaFile();
    ASSERT_EQ(file->message_type_count(), static_cast<int>(std::size(order)));
    for (int i = 0; i < file->message_type_count(); ++i)
        EXPECT_EQ(file->message_type(i)->name(), order[i]) << "position " << i;
}

TEST(WireSchema, NoOptionsButTheActionAliases)
{
    // Only the general-action enum needs an option: it holds several names per number.
    google::protobuf::FileDescriptorProto proto;
    // The proto form is used because its has_options tells whether options were written at all,
    // while a descriptor's options() returns an object, empty or not, in either case.
    SchemaFile()->CopyTo(&proto);
    EXPECT_FALSE(proto.has_options());
    std::set<std::string> withOptions;
    // Held in a std::function captured by reference so that the lambda can call itself for nested
    // types. The scope passed down ends in a dot, so a nested type's field is recorded as
    // Outer.Inner.field.
    std::function<void(const std::string&, const google::protobuf::DescriptorProto&)> walk =
        [&](const std::string& scope, const google::protobuf::DescriptorProto& m) {
            const std::string name = scope + m.name();
            if (m.has_options())
                withOptions.insert(name);
            for (const auto& f : m.field())
                if (f.has_options())
                    withOptions.insert(name + "." + f.name());
            for (const auto& e : m.enum_type()) {
                if (e.has_options())
                    withOptions.insert(name + "." + e.name());
                for (const auto& v : e.value())
                    if (v.has_options())
                        withOptions.insert(name + "." + v.name());
            }
            for (const auto& n : m.nested_type())
                walk(name + ".", n);
        };
    for (const auto& m : proto.message_type())
        walk("", m);
    // Compared as a whole set: an option added to a message, field, enum or value makes an extra
    // entry and fails, and so does losing the one that is expected.
    EXPECT_EQ(withOptions, std::set<std::string>{"MsgAction.actionType"});
    EXPECT_TRUE(MsgAction::actionType_descriptor()->options().allow_alias());
}

// A spread of fields across the schema: what travels on the wire and the names scripts use.
TEST(WireSchema, SpotFields)
{
    using L = FieldDescriptor::Label;
    using T = FieldDescriptor::Type;
    const L req = FieldDescriptor::LABEL_REQUIRED, opt = FieldDescriptor::LABEL_OPTIONAL,
            rep = FieldDescriptor::LABEL_REPEATED;
    struct Spot {
        const char* message;
        int number;
        L label;
        T type;
        const char* name;
        const char* typeName;  // record or enum type, "" for scalars
        const char* defaultText;  // explicit default, null when none is declared
    };
    // The spellings are part of the check, so aciton, framNum and mousrx have to stay as they are.
    // A group's field name is its type name in lower case: group Info_st gives the field info_st.
    const Spot spots[] = {
        {"MsgRegister", 2, opt, T::TYPE_UINT32, "idAccount", "", "0"},
        {"MsgRegister", 4, req, T::TYPE_ENUM, "Action", "MsgRegister.actiontype", nullptr},
        {"MsgItemInfo", 10, req, T::TYPE_ENUM, "ucAction", "MsgItemInfo.actiontype", nullptr},
        {"MsgItem", 17, opt, T::TYPE_BOOL, "bAuto", "", nullptr},
        {"MsgAction", 8, req, T::TYPE_ENUM, "Action", "MsgAction.actionType", nullptr},
        {"MsgPlayer", 1, req, T::TYPE_UINT32, "iduser", "", nullptr},
        {"MsgPlayer", 24, req, T::TYPE_STRING, "name", "", nullptr},
        {"MsgPlayer", 33, req, T::TYPE_INT32, "restoreMana", "", nullptr},
        {"MsgUserAttrib.AttribInfo", 2, req, T::TYPE_UINT64, "AttributeData", "", nullptr},
        {"MsgPing", 1, req, T::TYPE_ENUM, "Action", "MsgPing.actionType", "actionCalcPing"},
        {"MsgPing", 3, req, T::TYPE_UINT32, "Time", "", "0"},
        {"MsgBackPackItemSort", 2, req, T::TYPE_ENUM, "aciton", "MsgBackPackItemSort.actiontype", nullptr},
        {"MsgBackPackItemSort", 3, rep, T::TYPE_GROUP, "info_st", "MsgBackPackItemSort.Info_st", nullptr},
        {"MsgInstanceInfo", 2, req, T::TYPE_UINT32, "idOwner", "", nullptr},
        {"MsgInstanceInfo.InstanceData", 5, opt, T::TYPE_STRING, "name", "", nullptr},
        {"MsgRoom.RoomData", 3, req, T::TYPE_UINT32, "camp", "", "0"},
        {"MsgBattleInfo", 4, req, T::TYPE_UINT32, "KillemplacementAmount", "", "0"},
        {"MsgVoice", 3, req, T::TYPE_INT32, "roomPort", "", nullptr},
        {"MsgNameplate", 9, req, T::TYPE_UINT32, "nameplateBaseborad", "", nullptr},
        {"MsgEvaluate", 1, rep, T::TYPE_MESSAGE, "evaluateinfo", "MsgEvaluate.EType", nullptr},
        {"MsgHeroKill", 3, opt, T::TYPE_MESSAGE, "SecondaryAttackInfo", "MsgHeroKill.Secondary", nullptr},
        {"MsgHeroKill.Secondary", 1, rep, T::TYPE_UINT32, "idSecondaryAttack", "", nullptr},
        {"MsgRandMagicInfo", 3, rep, T::TYPE_GROUP, "magciinfo", "MsgRandMagicInfo.MagciInfo", nullptr},
        {"MsgSpiritProp.PropInfo", 1, req, T::TYPE_ENUM, "prop", "MsgSpiritProp.PropType", nullptr},
        {"MsgFleePlayerInfo", 16, req, T::TYPE_UINT32, "secondaryAttackAmount", "", nullptr},
        {"MsgTest", 3, rep, T::TYPE_STRING, "INFO", "", nullptr},
        {"MsgTest", 5, rep, T::TYPE_GROUP, "wqx", "MsgTest.Wqx", nullptr},
        {"MsgTest.EType", 1, req, T::TYPE_UINT32, "time", "", nullptr},
        {"MsgMonster", 1, req, T::TYPE_UINT32, "framNum", "", nullptr},
        {"MsgPlayerAction", 6, opt, T::TYPE_FLOAT, "fTargetPosZ", "", "0"},
        {"MsgDamage", 2, req, T::TYPE_UINT32, "PlayerID", "", nullptr},
        {"MsgDamage.TargetInfo", 2, req, T::TYPE_INT32, "power", "", nullptr},
        {"MsgState", 2, req, T::TYPE_UINT64, "PlayerID", "", nullptr},
        {"MsgState.StateContent", 1, req, T::TYPE_ENUM, "action", "MsgState.actiontype", nullptr},
        {"MsgMasterAction", 4, req, T::TYPE_FLOAT, "mousrx", "", nullptr},
        {"MsgMasterAction", 7, rep, T::TYPE_GROUP, "targetinfo", "MsgMasterAction.TargetInfo", nullptr},
        {"MsgPlayerMoveRequest", 5, opt, T::TYPE_UINT32, "clear", "", nullptr},
        {"MsgSkillSwitch", 3, req, T::TYPE_BOOL, "bswitch", "", nullptr},
        {"MsgSkillCd.SkillInfo", 2, req, T::TYPE_UINT32, "SkillCd", "", nullptr},
    };
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    for (const Spot& s : spots) {
        SCOPED_TRACE(std::string(s.message) + "." + s.name);
        const Descriptor* d = pool->FindMessageTypeByName(s.message);
        ASSERT_NE(d, nullptr);
        // Found by number, since the number is what identifies a field on the wire; the name is
        // then checked against it.
        const FieldDescriptor* f = d->FindFieldByNumber(s.number);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->name(), s.name);
        EXPECT_EQ(f->label(), s.label);
        EXPECT_EQ(f->type(), s.type);
        // Stays empty for scalars, which have neither a message nor an enum type. A group has a
        // message type like any nested message.
        std::string typeName;
        if (f->message_type())
            typeName = f->message_type()->full_name();
        else if (f->enum_type())
            typeName = f->enum_type()->full_name();
        EXPECT_EQ(typeName, s.typeName);
        // Compares presence first, so a declared default of 0 and no default are told apart though
        // both read as 0.
        ASSERT_EQ(f->has_default_value(), s.defaultText != nullptr);
        if (s.defaultText) {
            google::protobuf::FieldDescriptorProto fp;
            // The proto form holds every default as text, so one comparison serves all types: 0
            // for an integer or float, actionCalcPing for an enum.
            f->CopyTo(&fp);
            EXPECT_EQ(fp.default_value(), s.defaultText);
        }
    }
}

TEST(WireSchema, EnumsValuesAndAliases)
{
    // names counts the listed entries and distinct the different numbers among them. For
    // MsgAction.actionType, 312 against 309 means three names reuse a number already taken; for
    // the other two the counts agree, so there are no aliases.
    struct Size {
        const EnumDescriptor* e;
        int names, distinct;
    };
    for (const Size& s : {Size{MsgAction::actionType_descriptor(), 312, 309},
                          Size{MsgItem::actiontype_descriptor(), 96, 96},
                          Size{MsgUserAttrib::USERATTR_descriptor(), 127, 127}}) {
        std::set<int> numbers;
        for (int i = 0; i < s.e->value_count(); ++i)
            numbers.insert(s.e->value(i)->number());
        EXPECT_EQ(s.e->value_count(), s.names) << s.e->full_name();
        EXPECT_EQ(static_cast<int>(numbers.size()), s.distinct) << s.e->full_name();
    }

    // name -> number lookups, including names that share a number and out-of-order entries.
    struct Named {
        const EnumDescriptor* e;
        const char* name;
        int number;
    };
    const Named named[] = {
        {MsgAction::actionType_descriptor(), "actionSynAwardTime", 1054},
        {MsgAction::actionType_descriptor(), "actionStopFly", 1054},
        {MsgAction::actionType_descriptor(), "actionCreateHostage", 1055},
        {MsgAction::actionType_descriptor(), "actionHang5Min", 1429},
        {MsgItem::actiontype_descriptor(), "ITEMINFO_TRUMP_SELECT", 80},
        {MsgItem::actiontype_descriptor(), "ITEMACT_BUY_CANNON_REBORN_MEDICINE_AND_USE_OK", 66},
        {MsgUserAttrib::USERATTR_descriptor(), "_USERATTRIB_NONE", 65535},
        {MsgState::actiontype_descriptor(), "acition_syn", 3},
        {MsgInstanceGen::ACTIONTYPE_descriptor(), "DoSuite", 1},
        {MsgVoice::VoiceAction_descriptor(), "VOICE_ACTION_CREATE_ROOM", 3},
        {MsgSpiritProp::PropType_descriptor(), "eProp_intel", 13},
    };
    for (const Named& n : named) {
        const auto* v = n.e->FindValueByName(n.name);
        ASSERT_NE(v, nullptr) << n.name;
        EXPECT_EQ(v->number(), n.number) << n.name;
    }
    // number -> name gives the first name listed with it.
    EXPECT_EQ(MsgAction::actionType_descriptor()->FindValueByNumber(1054)->name(), "actionSynAwardTime");
    // actionCreateHostage is also 1055, yet the number leads to another name: going from name to
    // number and back need not return the name one started with.
    EXPECT_EQ(MsgAction::actionType_descriptor()->FindValueByNumber(1055)->name(), "actionNearOrWarPkCompete");

    // Exactly the listed numbers are valid.
    struct Validity {
        // The generated functions take a plain int, so one pointer type serves all enums. Proto2
        // parsing sets a number that is not listed aside as an unknown field, which makes the list
        // of numbers part of the wire contract.
        bool (*isValid)(int);
        int number;
        bool valid;
    };
    // Edges and gaps: 1429 is listed and 1430 is not, 302 is and 303 is not. For USERATTR, 704
    // lies in a gap rather than past the end, as _USERATTRIB_NONE is 65535.
    const Validity validity[] = {
        {MsgAction_actionType_IsValid, 1429, true}, {MsgAction_actionType_IsValid, 1430, false},
        {MsgAction_actionType_IsValid, 64, false},  {MsgAction_actionType_IsValid, 1420, false},
        {MsgItem_actiontype_IsValid, 302, true},    {MsgItem_actiontype_IsValid, 46, false},
        {MsgItem_actiontype_IsValid, 99, false},    {MsgItem_actiontype_IsValid, 303, false},
        {MsgUserAttrib_USERATTR_IsValid, 703, true}, {MsgUserAttrib_USERATTR_IsValid, 0, false},
        {MsgUserAttrib_USERATTR_IsValid, 5, false}, {MsgUserAttrib_USERATTR_IsValid, 704, false},
    };
    for (const Validity& v : validity)
        EXPECT_EQ(v.isValid(v.number), v.valid) << v.number;
}

// An unset proto2 enum field without a declared default reads the value listed first, which need
// not be 0. Nothing is set on these temporaries.
TEST(WireSchema, EmptyMessagesReadTheFirstEnumValue)
{
    EXPECT_EQ(MsgAction().action(), 0);
    EXPECT_EQ(MsgItem().action(), 0);
    // This one has a declared default, and that is what an unset field returns.
    EXPECT_EQ(MsgPing().action(), MsgPing::actionCalcPing);
    EXPECT_EQ(MsgVirtualTime().action(), MsgVirtualTime::MSG_VTIME_LOGIN);
    EXPECT_EQ(MsgInstanceGen().action(), 1);
    EXPECT_EQ(MsgSpiritProp().action(), 1);
    EXPECT_EQ(MsgSpiritProp::PropInfo().prop(), MsgSpiritProp::eProp_Life);
    // 0 is no valid USERATTR, so an unset type reads as 1, the first one listed, and cannot be
    // told from a sent 1 by its value alone.
    EXPECT_EQ(MsgUserAttrib::AttribInfo().attributetype(), 1);
}
