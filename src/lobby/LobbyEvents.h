#pragma once
// Pushing a lobby result's arguments and firing its event (category 1, sub-id -1).
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace lobbyevent {
void Int(int32_t value);
// An unsigned or 64-bit value, delivered as a number.
void Number(double value);
void Text(const std::string& text);
void Fire(int eventId);
// Pushes each value as an int, then fires.
void FireInts(int eventId, std::initializer_list<int32_t> values);

// The most arguments one lobby event carries: well below the 8,000 a script call can take, so
// that an event with one argument per server value reaches the scripts cut, never dropped whole.
constexpr size_t kMaxEventArgs = 4000;
// How many of `items` items of `perItem` arguments each fit into one event beside `fixedArgs`
// other arguments; logs one line when some have to be left out.
size_t EventItems(int eventId, size_t items, size_t fixedArgs, size_t perItem = 1);
// Pushes as many of the `delivered` values as fit beside the `fixedArgs` already pushed, each as
// an int or as an unsigned number, then fires.
void FireValues(int eventId, const uint32_t* values, size_t delivered, size_t fixedArgs, bool asNumbers = false);
}  // namespace lobbyevent
