#pragma once
// Nodes made from node files (see zeph_model_file.h).
#include "zeph_node.h"

namespace zeph {

// A node read from the file now, without parent; null (a log line) when the file is missing or
// malformed.
ref_ptr<CNode> CreateNode(const char* file);

}  // namespace zeph
