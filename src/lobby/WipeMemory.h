#pragma once
// Clearing memory that held a secret or key material.
#include <cstddef>

// Zeroes memory in a way the compiler may not drop.
void WipeMemory(void* data, size_t length);
