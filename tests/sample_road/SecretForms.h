#pragma once
// The shapes in which a secret could reach an output: as written, as hex (either case, the
// value's digits or a dump of its bytes) and as UTF-16 text; a number also in decimal (signed
// and unsigned) and as the little-endian bytes it is stored in.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace secretscan {

struct SecretForm {
    std::string name;   // how the form was made, for the failure message
    std::string bytes;  // what to search for
};

std::vector<SecretForm> TextForms(std::string_view text);
std::vector<SecretForm> NumberForms(uint32_t value);

}  // namespace secretscan
