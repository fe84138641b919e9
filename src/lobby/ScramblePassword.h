#pragma once
// Byte substitution of the password, keyed on the account name, applied to the login request's
// 128-byte password field before it is block-encrypted.
#include <cstddef>
#include <cstdint>

constexpr size_t kPasswordFieldBytes = 128;

// field: the 128-byte password field; length: the password's length (at most 127). Substitutes
// the first length bytes and sets the byte after them to 0. Returns false, leaving the field
// unchanged, when account or field is missing, the account is empty or begins with a space, or
// length exceeds 127.
bool ScramblePassword(const char* account, uint8_t* field, size_t length);
