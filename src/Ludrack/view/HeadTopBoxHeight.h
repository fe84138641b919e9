#pragma once
// How far a unit's world bounding box reaches up: the overhead display lifts bars, names and
// floating numbers above a unit by it.
namespace zeph {
class CNode;
}

// Maximum z less minimum z of the node's world bounding box, 0 when its box is not finite. Only
// the z of the eight corners is worked out, each exactly as the whole box's transform works it
// out, so the answer is the same to the last bit.
float HeadTopBoxHeight(const zeph::CNode& node);
