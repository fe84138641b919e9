// What the module releases only when the host unloads it.
#include <google/protobuf/stubs/common.h>

namespace {

// The protocol-buffer library cannot be used again once shut down, so it goes with the module,
// after the host's last engineShutdown, and never between two starts.
struct ProtobufAtUnload {
    ~ProtobufAtUnload() { google::protobuf::ShutdownProtobufLibrary(); }
} s_protobufAtUnload;

}  // namespace
