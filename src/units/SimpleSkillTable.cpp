/*
 * Reads skill steps from ini text by splitting it level by level: sections into entries, entry
 * values at commas into items, and item payloads at semicolons into parts. ReadSimpleSkillTable
 * drives the work and ParseSimpleSkillItem decides by type which parts become numbers and which
 * become names. A refused item is logged and dropped without losing the rest of its list.
 */
#include "units/SimpleSkillTable.h"

#include "core/IniFile.h"
#include "core/Log.h"
#include "core/TextUtil.h"
#include "types/MathUtil.h"

namespace {

constexpr int kProjectileParts = 4;

std::vector<std::string> Split(const std::string& text, const char* delimiter)
{
    std::vector<std::string> parts;
    SplitString(text, delimiter, parts);
    for (std::string& part : parts) TrimSpaces(part);
    return parts;
}

void AddNames(SimpleSkillItem& item, const std::vector<std::string>& parts, size_t first, size_t end)
{
    // The second bound lets a caller pass SIZE_MAX for "all the rest" and makes a short list
    // harmless.
    for (size_t i = first; i < end && i < parts.size(); ++i) item.names.emplace_back(parts[i].c_str());
}

}  // namespace

bool ParseSimpleSkillItem(const std::string& text, SimpleSkillItem& out)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        LogPrintf(LOG_RES, LOG_ERR, "SimpleSkill.ini item without type: %s", text.c_str());
        return false;
    }
    SimpleSkillItem item;
    item.type = ParseInt(text.substr(0, colon));
    // Only the first colon separates, so later ones stay in the payload.
    const std::string payload = text.substr(colon + 1);
    switch (item.type) {
    case SIMPLE_ITEM_ACTION:
    case SIMPLE_ITEM_DELAY:
        item.numbers.push_back(ParseInt(payload));
        break;
    case SIMPLE_ITEM_SOUND: {
        const std::vector<std::string> parts = Split(payload, ";");
        // "30;a;b" gives the number 30 and the names a and b.
        item.numbers.push_back(parts.empty() ? 0 : ParseInt(parts[0]));
        AddNames(item, parts, 1, parts.size());
        break;
    }
    case SIMPLE_ITEM_EFFECT:
        AddNames(item, Split(payload, ";"), 0, SIZE_MAX);
        break;
    case SIMPLE_ITEM_PROJECTILE: {
        const std::vector<std::string> parts = Split(payload, ";");
        // Without its speed a projectile cannot fly: the item is refused rather than guessed.
        if (parts.size() < kProjectileParts) {
            LogPrintf(LOG_RES, LOG_ERR, "SimpleSkill.ini projectile item with too few parts: %s", text.c_str());
            return false;
        }
        AddNames(item, parts, 0, 3);
        // "a;b;hand;900" gives the names a, b and hand and the number 900; parts after the fourth
        // are ignored.
        item.numbers.push_back(ParseInt(parts[3]));
        break;
    }
    // An unknown type is still accepted and keeps its place in the list, with no numbers or names.
    default:
        break;
    }
    // The output is written only on success, so a refused text leaves it untouched.
    out = std::move(item);
    return true;
}

std::vector<SimpleSkillItem> ParseSimpleSkillItems(const std::string& value)
{
    std::vector<SimpleSkillItem> items;
    for (const std::string& text : Split(value, ",")) {
        SimpleSkillItem item;
        if (ParseSimpleSkillItem(text, item)) items.push_back(std::move(item));
    }
    return items;
}

void ReadSimpleSkillTable(const IniFile& ini, SimpleSkillTable& table)
{
    for (int s = 0; s < ini.GetSectionCount(); ++s) {
        const IniField* section = ini.GetSection(s);
        SimpleSkillSteps steps;
        for (int i = 0; i < section->GetItemCount(); ++i) {
            const std::string key = section->GetItemKey(i).c_str();
            std::vector<SimpleSkillItem> items = ParseSimpleSkillItems(section->GetItemValue(i).c_str());
            // "2tga" is cut before the suffix and gives step 2, the same step as the key "2", so
            // the two entries may come in either order.
            const size_t tga = key.find("tga");
            if (tga != std::string::npos)
                steps[ParseInt(key.substr(0, tga))].targetItems = std::move(items);
            else
                steps[ParseInt(key)].casterItems = std::move(items);
        }
        // Skills already in the table but absent from this file keep their steps.
        table[ParseUInt(section->GetName().c_str())] = std::move(steps);
    }
}
