#pragma once
// The world's diagnostic sink. Nothing in the program reads it, so it discards what it is given;
// the calls keep the world's messages beside the checks that raise them.
namespace zeph {

inline void PhyxDiag(const char* /*format*/, ...) {}

}  // namespace zeph
