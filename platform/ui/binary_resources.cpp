// The program's icon and bitmap bytes by kind and number, for every backend.
#include <map>
#include <utility>

#include "platform/ui/backend.h"

namespace platform {
namespace {
std::map<std::pair<int, UINT>, BinaryResource>& Resources() {
    static std::map<std::pair<int, UINT>, BinaryResource> resources;
    return resources;
}
}  // namespace

void RegisterBinaryResource(ResourceKind kind, UINT id, const unsigned char* bytes,
                            std::size_t size) {
    Resources()[{static_cast<int>(kind), id}] = BinaryResource{bytes, size};
}

const BinaryResource* FindBinaryResource(ResourceKind kind, UINT id) {
    auto it = Resources().find({static_cast<int>(kind), id});
    return it == Resources().end() ? nullptr : &it->second;
}
}  // namespace platform
