#pragma once
// The simple-skill table: per skill and per step, what the acting unit does (the caster list)
// and what happens at each target (the per-target list). Read from "ini/SimpleSkill.ini":
// one section per skill id, one entry per list, "<step>" for the caster list and
// "<step>tga" for the per-target list, each value a ","-separated list of items "type:payload":
//   1:<action id>   2:<max distance>;<sound>;<sound>...   3:<effect A>;<effect B>
//   4:<effect A>;<effect B>;<caster socket>;<speed>   5:<delay ms>   (other types do nothing)
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "types/EngineString.h"

class IniFile;

enum SimpleSkillItemType {
    SIMPLE_ITEM_ACTION = 1,
    SIMPLE_ITEM_SOUND = 2,
    SIMPLE_ITEM_EFFECT = 3,
    SIMPLE_ITEM_PROJECTILE = 4,
    SIMPLE_ITEM_DELAY = 5
};

struct SimpleSkillItem {
    int32_t type = 0;
    std::vector<int32_t> numbers;
    std::vector<String> names;
};

struct SimpleSkillStep {
    std::vector<SimpleSkillItem> casterItems;
    std::vector<SimpleSkillItem> targetItems;
};

using SimpleSkillSteps = std::map<int32_t, SimpleSkillStep>;
using SimpleSkillTable = std::map<uint32_t, SimpleSkillSteps>;

// One item text; false (and a log line) for a text the item's type cannot be read from: no
// ":", or a projectile with fewer than four ";" parts.
bool ParseSimpleSkillItem(const std::string& text, SimpleSkillItem& out);
// The items of an entry value, in order; malformed items are left out.
std::vector<SimpleSkillItem> ParseSimpleSkillItems(const std::string& value);
// Every section of the file, in file order, replaces the table's steps of its skill id.
void ReadSimpleSkillTable(const IniFile& ini, SimpleSkillTable& table);
