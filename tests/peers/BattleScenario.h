#pragma once
// A test battle server's side of a battle, read from a scenario file: which battles it plays,
// which frames it sends with each lock-step frame, and what it answers to the client's messages.
// The frames are the timing: frame N goes out only once the client reports frame N - 1 played
// (its navigation library answers the clock question sent with every frame), so the client
// meets the same frames in the same order on every run, however fast either side runs.
//
// File format (one statement a line; "#" begins a comment):
//   battle NAME                     a battle: the next client that connects, on a link made afresh
//   start ID                        its frames begin once the client sends a message of that id
//   end N                           frame N is its last; afterwards the server waits for the
//                                   client to leave
//   frame N ACTION                  sent with frame N
//   on ID[#K] TYPE ACTION           sent with the next frame once the client has sent its K-th
//                                   message of that id (every one without #K); TYPE names the wire
//                                   message the trigger carries, whose fields the action may use
//                                   as $NAME, or is "-" when it uses none
// ACTION:
//   msg ID TYPE FIELD=VALUE ... NAME{ FIELD=VALUE ... } ...
//                                   a wire message of that type under that id; NAME{ ... } is one
//                                   element of a message or group field
//   move UNIT X,Y X,Y SPEED TYPE    a navigation move from the first point to the second
//   stop UNIT X,Y DIRECTION TYPE    a navigation stop
//   notify VALUE                    a navigation notice
//   raw ID HEX                      a frame of that id whose payload is the bytes given in hex
//                                   ("-" for none), as a server of another version might send
//   echo                            (on lines only) the trigger sent straight back, at once
// A VALUE may be $frame (the frame it is sent with) or $NAME (a field of the trigger).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace google::protobuf {
class Descriptor;
class Message;
}

namespace battlepeer {

struct ScenarioAction {
    std::vector<std::string> words;  // the action's words, its kind first
    int line = 0;
    bool Echo() const { return !words.empty() && words[0] == "echo"; }
    bool Navigation() const { return !words.empty() && words[0] != "msg" && words[0] != "echo" && words[0] != "raw"; }
};

struct ScenarioReaction {
    uint16_t id = 0;
    int occurrence = 0;  // 0: every message of the id
    std::string type;    // "-": the trigger's fields are not used
    ScenarioAction action;
};

struct ScenarioBattle {
    std::string name;
    uint16_t startId = 0;
    uint32_t lastFrame = 0;
    std::multimap<uint32_t, ScenarioAction> frames;  // by frame, in file order within one
    std::vector<ScenarioReaction> reactions;
};

using Scenario = std::vector<ScenarioBattle>;

// The scenario, or nothing with "file:line: why" in error. Every action is built once with
// placeholder values, so a wrong field or type fails here rather than in the middle of a battle.
std::optional<Scenario> LoadScenario(const std::string& path, std::string& error);

// A message type of the wire schema by its name, or null.
const google::protobuf::Descriptor* FindWireType(const std::string& name);

// What $NAME stands for: "frame" and the trigger's fields.
using ScenarioValues = std::map<std::string, std::string>;
void AddFieldValues(const google::protobuf::Message& message, ScenarioValues& values);

// The action's frame, header included and not scrambled; empty with the reason in error.
std::vector<uint8_t> BuildScenarioFrame(const ScenarioAction& action, const ScenarioValues& values,
                                        std::string& error);

}  // namespace battlepeer
