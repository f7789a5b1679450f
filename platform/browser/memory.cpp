// platform/browser/memory.cpp - memory in the wasm module: one fixed heap (the C memory routines
// are platform/freestanding/memory_routines.cpp).
//
// The blocks come from a heap of fixed size in the module's zeroed memory (it costs the file
// nothing), first fit with neighbours joined on release. A far block is a plain block here: the
// page's memory is one flat space.
#include <cstddef>
#include <cstdint>

#include "platform/platform.hpp"

// Defined by platform/freestanding/memory_routines.cpp; the module has no C library headers.
extern "C" void* memcpy(void* to, const void* from, size_t n);

namespace {

constexpr int kOutOfMemory = 12;  // ENOMEM
// As much as the PC program could have: the run sequence's test of free memory passes.
constexpr uint32_t kHeapSize = 640 * 1024;

// A block: a header of its size (header included) and whether it is free, then the bytes.
struct Header {
  uint32_t size;
  uint32_t free;
};

alignas(8) uint8_t heap_[kHeapSize];
bool ready_ = false;

Header* At(uint32_t offset) {
  return reinterpret_cast<Header*>(heap_ + offset);
}

void SetUp() {
  At(0)->size = kHeapSize;
  At(0)->free = 1;
  ready_ = true;
}

}  // namespace

namespace platform {

void* AllocateBlock(uint32_t size) {
  if (!ready_) SetUp();
  const uint32_t need = (size + sizeof(Header) + 7) & ~7u;
  for (uint32_t at = 0; need >= size && at < kHeapSize; at += At(at)->size) {
    Header* h = At(at);
    if (h->free == 0 || h->size < need) continue;
    if (h->size - need >= 2 * sizeof(Header)) {
      Header* rest = At(at + need);
      rest->size = h->size - need;
      rest->free = 1;
      h->size = need;
    }
    h->free = 0;
    return h + 1;
  }
  FailProgram(kOutOfMemory, "memory", "out of memory");
}

void ReleaseBlock(void* block) {
  if (block == nullptr) return;
  static_cast<Header*>(block)[-1].free = 1;
  for (uint32_t at = 0; at < kHeapSize; at += At(at)->size) {
    Header* h = At(at);
    while (h->free != 0 && at + h->size < kHeapSize && At(at + h->size)->free != 0)
      h->size += At(at + h->size)->size;
  }
}

uint32_t LargestFreeBlock() {
  if (!ready_) SetUp();
  uint32_t largest = 0;
  for (uint32_t at = 0; at < kHeapSize; at += At(at)->size)
    if (At(at)->free != 0 && At(at)->size - sizeof(Header) > largest)
      largest = At(at)->size - sizeof(Header);
  return largest;
}

FarBlock AllocateFarBlock(uint32_t size) {
  return FarBlock{reinterpret_cast<uintptr_t>(AllocateBlock(size))};
}

void ReleaseFarBlock(FarBlock block) {
  ReleaseBlock(reinterpret_cast<void*>(block.id));
}

void CopyToFar(FarBlock block, uint32_t offset, const void* bytes, uint32_t count) {
  memcpy(reinterpret_cast<uint8_t*>(block.id) + offset, bytes, count);
}

void CopyFromFar(FarBlock block, uint32_t offset, void* bytes, uint32_t count) {
  memcpy(bytes, reinterpret_cast<const uint8_t*>(block.id) + offset, count);
}

}  // namespace platform
