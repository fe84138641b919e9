#pragma once
// Ordered maps keyed by the engine string, in bytewise order.
#include <cstring>
#include <map>

#include "types/EngineString.h"

// Compares the characters as unsigned bytes; a shorter prefix sorts first.
struct StringByteLess {
    bool operator()(const String& a, const String& b) const
    {
        const int la = a.Length();
        const int lb = b.Length();
        const int common = la < lb ? la : lb;
        const int diff = common > 0 ? std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(common)) : 0;
        return diff != 0 ? diff < 0 : la < lb;
    }
};

template <class V>
using StringMap = std::map<String, V, StringByteLess>;

template <class V>
typename StringMap<V>::iterator StringMapFind(StringMap<V>& map, const String& key)
{
    return map.find(key);
}

template <class V>
typename StringMap<V>::const_iterator StringMapFind(const StringMap<V>& map, const String& key)
{
    return map.find(key);
}
