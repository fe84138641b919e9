/*
 * Turns scenario text into battle data and single actions into wire frames. LoadScenario cuts a
 * line into words, stores frame and on actions under the latest battle, and builds every action
 * except echo once with placeholder values to catch mistakes early. BuildScenarioFrame serves that
 * trial as well as builds with real values: it picks a builder by the action's first word and
 * takes $NAMEs from a ScenarioValues map, which AddFieldValues fills from a message. An empty
 * frame or optional means failure, with the reason in error. No state is kept between calls.
 */
#include "peers/BattleScenario.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "MsgGeneration.pb.h"
#include "kqv_frames.h"
#include "peers/BattlePeerLink.h"

namespace battlepeer {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::MessageFactory;
using google::protobuf::Reflection;

// Splits on whitespace alone, so a value cannot contain a space, and a "{" must stay joined to its
// field name.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) {
        // Only a leading "#" counts: 1052#2 on an on line stays one word, while "# note" ends the
        // reading. A line holding just a comment gives no words.
        if (w[0] == '#') break;  // a comment, on its own line or after the statement
        words.push_back(w);
    }
    return words;
}

// Accepts text only when strtod reads all of it: 1e3 gives 1000, 12abc stops at the a and is
// refused. out may be written even on failure, so the result must be checked first.
bool Number(const std::string& text, double& out)
{
    // For empty text strtod leaves end at the terminator, which the test below would accept as the
    // number 0.
    if (text.empty()) return false;
    // strtod sets errno on overflow but never clears it, so an older error would make a good
    // number fail.
    errno = 0;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan"; isfinite keeps them out of the range checks and casts of
    // the callers.
    return end && *end == '\0' && errno == 0 && std::isfinite(out);
}

// Both bounds are included, and out stays untouched on failure. Callers pass a low of 0 or 1,
// which keeps the cast to unsigned valid. With bounds 1 and 65535, 1e3 gives 1000, while 3.5, 0
// and 65536 are refused.
bool WholeNumber(const std::string& text, double low, double high, uint64_t& out)
{
    double v = 0;
    if (!Number(text, v) || v != std::floor(v) || v < low || v > high) return false;
    out = static_cast<uint64_t>(v);
    return true;
}

// Splits at the first comma: 12.5,-3 gives x 12.5 and y -3, while 1,2,3 fails because "2,3" is not
// a number. x and y are written only when both halves parse.
bool Point(const std::string& text, float& x, float& y)
{
    const size_t comma = text.find(',');
    double a = 0, b = 0;
    if (comma == std::string::npos || !Number(text.substr(0, comma), a) || !Number(text.substr(comma + 1), b))
        return false;
    x = static_cast<float>(a);
    y = static_cast<float>(b);
    return true;
}

// Each $frame and $NAME replaced by its value; a NAME runs over letters, digits and "_".
bool Resolve(const std::string& word, const ScenarioValues& values, std::string& out, std::string& error)
{
    out.clear();
    for (size_t at = 0; at < word.size();) {
        if (word[at] != '$') {
            out += word[at++];
            continue;
        }
        // The name ends at the first other character and no arithmetic is done: with frame at 7,
        // $frame+1 becomes 7+1.
        size_t end = at + 1;
        while (end < word.size() && (std::isalnum(static_cast<unsigned char>(word[end])) || word[end] == '_')) ++end;
        const std::string name = word.substr(at + 1, end - at - 1);
        const auto it = values.find(name);
        // The comma operator sets error and then yields false; the other one-line failure returns
        // work the same way.
        if (it == values.end()) return error = "no value for $" + name, false;
        out += it->second;
        // Reading goes on behind the name, so a "$" inside an inserted value is not expanded
        // again.
        at = end;
    }
    return true;
}

// Reflection has a separate accessor for each C++ type and aborts on a mismatch, hence the switch
// on cpp_type. A repeated field gains an element with each call, so writing FIELD=VALUE twice
// gives two elements; for a single field the last value wins.
bool SetScalar(Message& message, const FieldDescriptor& field, const std::string& text, std::string& error)
{
    const Reflection& r = *message.GetReflection();
    const bool repeated = field.is_repeated();
    double v = 0;
    uint64_t whole = 0;
    const std::string bad = "field " + field.name() + " cannot take " + text;
    switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
        // The range is tested before the cast, since converting a double outside int32 is
        // undefined. A fraction is allowed and cut towards zero: 3.7 becomes 3.
        if (!Number(text, v) || v < INT32_MIN || v > INT32_MAX) return error = bad, false;
        repeated ? r.AddInt32(&message, &field, static_cast<int32_t>(v)) : r.SetInt32(&message, &field, static_cast<int32_t>(v));
        return true;
    case FieldDescriptor::CPPTYPE_INT64:
        if (!Number(text, v)) return error = bad, false;
        repeated ? r.AddInt64(&message, &field, static_cast<int64_t>(v)) : r.SetInt64(&message, &field, static_cast<int64_t>(v));
        return true;
    case FieldDescriptor::CPPTYPE_UINT32:
        if (!WholeNumber(text, 0, 4294967295.0, whole)) return error = bad, false;
        repeated ? r.AddUInt32(&message, &field, static_cast<uint32_t>(whole))
                 : r.SetUInt32(&message, &field, static_cast<uint32_t>(whole));
        return true;
    case FieldDescriptor::CPPTYPE_UINT64:
        // The limit is 2^53, up to which a double holds every whole number exactly; Number goes
        // through a double, so larger values could be rounded unnoticed.
        if (!WholeNumber(text, 0, 9007199254740992.0, whole)) return error = bad, false;
        repeated ? r.AddUInt64(&message, &field, whole) : r.SetUInt64(&message, &field, whole);
        return true;
    case FieldDescriptor::CPPTYPE_FLOAT:
        if (!Number(text, v)) return error = bad, false;
        repeated ? r.AddFloat(&message, &field, static_cast<float>(v)) : r.SetFloat(&message, &field, static_cast<float>(v));
        return true;
    case FieldDescriptor::CPPTYPE_DOUBLE:
        if (!Number(text, v)) return error = bad, false;
        repeated ? r.AddDouble(&message, &field, v) : r.SetDouble(&message, &field, v);
        return true;
    case FieldDescriptor::CPPTYPE_BOOL:
        if (text != "true" && text != "false") return error = bad, false;
        repeated ? r.AddBool(&message, &field, text == "true") : r.SetBool(&message, &field, text == "true");
        return true;
    case FieldDescriptor::CPPTYPE_ENUM: {
        // The name is tried first, then the number. The number form matters for $NAME, because
        // AddFieldValues stores enums as numbers.
        const auto* value = field.enum_type()->FindValueByName(text);
        if (!value && Number(text, v)) value = field.enum_type()->FindValueByNumber(static_cast<int>(v));
        if (!value) return error = bad, false;
        repeated ? r.AddEnum(&message, &field, value) : r.SetEnum(&message, &field, value);
        return true;
    }
    case FieldDescriptor::CPPTYPE_STRING:
        repeated ? r.AddString(&message, &field, text) : r.SetString(&message, &field, text);
        return true;
    case FieldDescriptor::CPPTYPE_MESSAGE: break;
    }
    // Reached when a message or group field is written as FIELD=VALUE.
    return error = "field " + field.name() + " holds a message: give it as " + field.name() + "{ ... }", false;
}

// Fills message from words[at...] up to a closing "}" or the end; at is left after what it read.
bool FillMessage(Message& message, const std::vector<std::string>& words, size_t& at, const ScenarioValues& values,
                 bool nested, std::string& error)
{
    const Descriptor& type = *message.GetDescriptor();
    while (at < words.size()) {
        // at is shared with the nested calls: in "a{ x=1 } y=2" the inner call consumes x=1 and
        // the brace, and the outer loop goes on at y=2.
        const std::string& word = words[at++];
        if (word == "}") {
            if (nested) return true;
            return error = "a } without its {", false;
        }
        // A lone "{" has no field name; it falls through to the FIELD=VALUE test and is refused
        // there.
        if (word.size() > 1 && word.back() == '{') {
            const FieldDescriptor* field = type.FindFieldByName(word.substr(0, word.size() - 1));
            if (!field || field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE)
                return error = type.name() + " has no message field " + word.substr(0, word.size() - 1), false;
            const Reflection& r = *message.GetReflection();
            // Each NAME{ on a repeated field adds an element. On a single field, a second NAME{
            // continues filling the same submessage.
            Message* element = field->is_repeated() ? r.AddMessage(&message, field) : r.MutableMessage(&message, field);
            if (!FillMessage(*element, words, at, values, true, error)) return false;
            continue;
        }
        // The first "=" divides name from value, so a string value may itself contain "=".
        const size_t equals = word.find('=');
        if (equals == std::string::npos) return error = "expected FIELD=VALUE, found " + word, false;
        const FieldDescriptor* field = type.FindFieldByName(word.substr(0, equals));
        if (!field) return error = type.name() + " has no field " + word.substr(0, equals), false;
        std::string value;
        if (!Resolve(word.substr(equals + 1), values, value, error) || !SetScalar(message, *field, value, error))
            return false;
    }
    // Running out of words is the normal end only at the outermost level.
    if (nested) return error = "a { without its }", false;
    return true;
}

// words holds the kind, id and type, then the fields from index 3 on; a message without fields is
// allowed. Only field values pass through Resolve, so id and type must be written literally.
std::vector<uint8_t> BuildMessageFrame(const std::vector<std::string>& words, const ScenarioValues& values,
                                       std::string& error)
{
    uint64_t id = 0;
    if (words.size() < 3 || !WholeNumber(words[1], 1, 65535, id))
        return error = "msg needs an id and a message type", std::vector<uint8_t>();
    const Descriptor* type = FindWireType(words[2]);
    if (!type) return error = "no wire message type " + words[2], std::vector<uint8_t>();
    // New() hands over ownership of the message; the prototype itself belongs to the factory.
    std::unique_ptr<Message> message(MessageFactory::generated_factory()->GetPrototype(type)->New());
    size_t at = 3;
    if (!FillMessage(*message, words, at, values, false, error)) return {};
    // Required fields the scenario leaves out stay out: the client reads what is there.
    const std::string payload = message->SerializePartialAsString();
    std::vector<uint8_t> frame = PackFrame(static_cast<uint16_t>(id),
                                           std::span(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
    // PackFrame returns nothing above 1024 bytes, which leaves 1020 for the payload after the
    // 4-byte header.
    if (frame.empty()) error = words[2] + " does not fit one frame";
    return frame;
}

// The words are taken literally, without $NAME. 0A1F becomes the bytes 10 and 31; "-" gives a
// frame of just the header, which is still not empty and so differs from a failure.
std::vector<uint8_t> BuildRawFrame(const std::vector<std::string>& w, std::string& error)
{
    uint64_t id = 0;
    // An odd number of digits would leave half a byte at the end. "-" is exempt, being a single
    // character.
    if (w.size() != 3 || !WholeNumber(w[1], 1, 65535, id) || (w[2] != "-" && w[2].size() % 2 != 0))
        return error = "raw needs an id and hex bytes", std::vector<uint8_t>();
    std::vector<uint8_t> payload;
    for (size_t i = 0; w[2] != "-" && i < w[2].size(); i += 2) {
        char* end = nullptr;
        const std::string pair = w[2].substr(i, 2);
        const unsigned long byte = std::strtoul(pair.c_str(), &end, 16);
        // strtoul stops at the first character that is no hex digit: for 1G, end points at G and
        // the pair is refused.
        if (!end || *end != '\0') return error = "raw needs hex bytes, found " + pair, std::vector<uint8_t>();
        payload.push_back(static_cast<uint8_t>(byte));
    }
    std::vector<uint8_t> frame = PackFrame(static_cast<uint16_t>(id), payload);
    if (frame.empty()) error = "raw bytes do not fit one frame";
    return frame;
}

// Expects words already resolved by BuildScenarioFrame. The word count is tested first in each
// condition, so that the indexing after it stays within the vector.
std::vector<uint8_t> BuildNavigationFrame(const std::vector<std::string>& w, std::string& error)
{
    uint64_t unit = 0, type = 0;
    double number = 0;
    if (w[0] == "move") {
        kqv::UnitMove m;
        // Point writes straight into the struct, which is dropped if a later word fails. The speed
        // must be above 0, whereas the direction of a stop may be any finite number.
        if (w.size() != 6 || !WholeNumber(w[1], 0, 4294967295.0, unit) || !Point(w[2], m.fromX, m.fromY) ||
            !Point(w[3], m.toX, m.toY) || !Number(w[4], number) || number <= 0 ||
            !WholeNumber(w[5], 0, 4294967295.0, type))
            return error = "move needs UNIT X,Y X,Y SPEED TYPE", std::vector<uint8_t>();
        m.unit = unit;
        m.speed = static_cast<float>(number);
        m.moveType = static_cast<uint32_t>(type);
        return kqv::PackFrame(m);
    }
    if (w[0] == "stop") {
        kqv::UnitStop s;
        if (w.size() != 5 || !WholeNumber(w[1], 0, 4294967295.0, unit) || !Point(w[2], s.x, s.y) ||
            !Number(w[3], number) || !WholeNumber(w[4], 0, 4294967295.0, type))
            return error = "stop needs UNIT X,Y DIRECTION TYPE", std::vector<uint8_t>();
        s.unit = unit;
        s.direction = static_cast<float>(number);
        s.stopType = static_cast<uint32_t>(type);
        return kqv::PackFrame(s);
    }
    if (w[0] == "notify") {
        // As with int32 fields, a fraction is accepted and cut off by the cast below.
        if (w.size() != 2 || !Number(w[1], number) || number < INT32_MIN || number > INT32_MAX)
            return error = "notify needs a VALUE", std::vector<uint8_t>();
        return kqv::PackFrame(kqv::Notify{static_cast<int32_t>(number)});
    }
    return error = "unknown action " + w[0], std::vector<uint8_t>();
}

}  // namespace

const Descriptor* FindWireType(const std::string& name)
{
    // Through one of the schema's own classes, so that the schema is linked in and registered.
    return MsgTest::descriptor()->file()->pool()->FindMessageTypeByName(name);
}

// Adds to values or overwrites entries of the same name; entries for other names stay.
void AddFieldValues(const Message& message, ScenarioValues& values)
{
    const Reflection& r = *message.GetReflection();
    std::vector<const FieldDescriptor*> fields;
    // ListFields gives only the fields that are set, so a $NAME for an unset one later fails in
    // Resolve with "no value for".
    r.ListFields(message, &fields);
    char text[64];
    for (const FieldDescriptor* f : fields) {
        // A name stands for one text, which a list of elements could not supply.
        if (f->is_repeated()) continue;
        switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: std::snprintf(text, sizeof text, "%d", r.GetInt32(message, f)); break;
        case FieldDescriptor::CPPTYPE_INT64:
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(r.GetInt64(message, f)));
            break;
        case FieldDescriptor::CPPTYPE_UINT32: std::snprintf(text, sizeof text, "%u", r.GetUInt32(message, f)); break;
        case FieldDescriptor::CPPTYPE_UINT64:
            std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(r.GetUInt64(message, f)));
            break;
        // 9 significant digits for a float and 17 for a double are enough to read back the
        // identical value.
        case FieldDescriptor::CPPTYPE_FLOAT: std::snprintf(text, sizeof text, "%.9g", r.GetFloat(message, f)); break;
        case FieldDescriptor::CPPTYPE_DOUBLE: std::snprintf(text, sizeof text, "%.17g", r.GetDouble(message, f)); break;
        case FieldDescriptor::CPPTYPE_BOOL: std::snprintf(text, sizeof text, "%s", r.GetBool(message, f) ? "true" : "false"); break;
        case FieldDescriptor::CPPTYPE_ENUM: std::snprintf(text, sizeof text, "%d", r.GetEnumValue(message, f)); break;
        // Strings bypass text, whose 64 bytes they could exceed; continue also skips the
        // assignment after the switch.
        case FieldDescriptor::CPPTYPE_STRING: values[f->name()] = r.GetString(message, f); continue;
        case FieldDescriptor::CPPTYPE_MESSAGE: continue;
        }
        values[f->name()] = text;
    }
}

std::vector<uint8_t> BuildScenarioFrame(const ScenarioAction& action, const ScenarioValues& values, std::string& error)
{
    // An echo sends the trigger itself back, so there is nothing to build from its words.
    if (action.words.empty() || action.Echo()) return error = "no frame to build", std::vector<uint8_t>();
    if (action.words[0] == "msg") return BuildMessageFrame(action.words, values, error);
    if (action.words[0] == "raw") return BuildRawFrame(action.words, error);
    // Any word of a navigation action may hold a $NAME, so all are resolved before the numbers are
    // parsed.
    std::vector<std::string> words;
    for (const std::string& w : action.words) {
        std::string value;
        if (!Resolve(w, values, value, error)) return {};
        words.push_back(value);
    }
    return BuildNavigationFrame(words, error);
}

// Stops at the first mistake and returns no partial scenario. Statements apply to the battle
// opened last, so their order in the file matters.
std::optional<Scenario> LoadScenario(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) return error = path + ": cannot be read", std::nullopt;
    Scenario scenario;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, which keeps the reported number equal to the one an
        // editor shows.
        ++number;
        const std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        uint64_t value = 0;
        if (w[0] == "battle") {
            if (w.size() != 2) return fail("battle needs a name");
            scenario.emplace_back();
            scenario.back().name = w[1];
            continue;
        }
        if (scenario.empty()) return fail("a statement before the first battle");
        // Fetched anew for each line, because adding a battle can move the vector's elements and
        // leave an older reference dangling.
        ScenarioBattle& battle = scenario.back();
        if (w[0] == "start" || w[0] == "end") {
            // start is a 16-bit message id, end a 32-bit frame number. Both exclude 0, so 0 can
            // mean "not given" in the check after the loop.
            if (w.size() != 2 || !WholeNumber(w[1], 1, w[0] == "start" ? 65535 : 4294967295.0, value))
                return fail(w[0] + " needs a number");
            if (w[0] == "start")
                battle.startId = static_cast<uint16_t>(value);
            else
                battle.lastFrame = static_cast<uint32_t>(value);
            continue;
        }
        ScenarioAction action;
        action.line = number;
        // $frame is available to every action; the trigger's field names are added below for an on
        // line with a type.
        ScenarioValues placeholders{{"frame", "1"}};
        if (w[0] == "frame") {
            if (w.size() < 3 || !WholeNumber(w[1], 1, 4294967295.0, value)) return fail("frame needs N and an action");
            action.words.assign(w.begin() + 2, w.end());
            if (action.Echo()) return fail("echo answers a message: use it on an on line");
            // A multimap keeps equal keys in insertion order, so two actions for frame 5 stay in
            // file order.
            battle.frames.emplace(static_cast<uint32_t>(value), action);
        } else if (w[0] == "on") {
            ScenarioReaction reaction;
            // Without "#", hash is npos and substr(0, hash) yields the whole word. 1052#2 gives id
            // 1052 and occurrence 2.
            const size_t hash = w.size() > 1 ? w[1].find('#') : std::string::npos;
            uint64_t occurrence = 0;
            // K starts at 1, leaving occurrence 0 to mean every message of the id.
            if (w.size() < 4 || !WholeNumber(w[1].substr(0, hash), 1, 65535, value) ||
                (hash != std::string::npos && !WholeNumber(w[1].substr(hash + 1), 1, 1e9, occurrence)))
                return fail("on needs ID[#K] TYPE and an action");
            reaction.id = static_cast<uint16_t>(value);
            reaction.occurrence = static_cast<int>(occurrence);
            reaction.type = w[2];
            action.words.assign(w.begin() + 3, w.end());
            // With "-" no field names are added, so an action using any $NAME but $frame fails on
            // this line of the file.
            if (reaction.type != "-") {
                const Descriptor* type = FindWireType(reaction.type);
                if (!type) return fail("no wire message type " + reaction.type);
                for (int i = 0; i < type->field_count(); ++i) placeholders[type->field(i)->name()] = "1";
            }
            reaction.action = action;
            battle.reactions.push_back(reaction);
        } else {
            return fail("unknown statement " + w[0]);
        }
        // The frame is thrown away; only success counts. The builder's reason is passed to fail,
        // which puts path and line number before it.
        if (!action.Echo() && BuildScenarioFrame(action, placeholders, error).empty()) return fail(error);
    }
    // Checked after the loop, since start and end may stand anywhere within their battle.
    for (const ScenarioBattle& battle : scenario)
        if (battle.startId == 0 || battle.lastFrame == 0)
            return error = path + ": battle " + battle.name + " needs its start and its end", std::nullopt;
    if (scenario.empty()) return error = path + ": no battle", std::nullopt;
    return scenario;
}

}  // namespace battlepeer
