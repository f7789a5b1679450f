// platform/posix/far_block.cpp - far blocks where all memory is one flat heap: plain blocks.
#include <string.h>

#include "platform/platform.hpp"

namespace platform {

// The id of a far block is its heap address as an integer, so copies and reads reach their bytes
// by adding the offset to it.
FarBlock AllocateFarBlock(uint32_t size) {
  return FarBlock{reinterpret_cast<uintptr_t>(AllocateBlock(size))};
}

void ReleaseFarBlock(FarBlock block) {
  // Id 0 means no block, so releasing a default FarBlock does nothing.
  if (block.id != 0) ReleaseBlock(reinterpret_cast<void*>(block.id));
}

// The size is not kept in FarBlock: the caller must keep offset + count within it.
void CopyToFar(FarBlock block, uint32_t offset, const void* bytes, uint32_t count) {
  ::memcpy(reinterpret_cast<uint8_t*>(block.id) + offset, bytes, count);
}

void CopyFromFar(FarBlock block, uint32_t offset, void* bytes, uint32_t count) {
  ::memcpy(bytes, reinterpret_cast<const uint8_t*>(block.id) + offset, count);
}

int ReadToFar(File file, FarBlock block, uint32_t offset, uint32_t count, uint32_t* got) {
  return ReadBlock(file, reinterpret_cast<uint8_t*>(block.id) + offset, count, got);
}

}  // namespace platform
