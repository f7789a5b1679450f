// platform/browser/memory.cpp - memory in the wasm module: one fixed heap, and the C routines.
//
// The blocks come from a heap of fixed size in the module's zeroed memory (it costs the file
// nothing), first fit with neighbours joined on release. A far block is a plain block here: the
// page's memory is one flat space.
#include <cstddef>
#include <cstdint>

#include "platform/platform.hpp"

extern "C" {

// The compiler calls these for copies and fills it does not turn into bulk-memory instructions.
void* memcpy(void* to, const void* from, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  while (n-- != 0)
    *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  const auto* s = static_cast<const uint8_t*>(from);
  if (d < s) return memcpy(to, from, n);
  while (n-- != 0)
    d[n] = s[n];
  return to;
}

void* memset(void* to, int value, size_t n) {
  auto* d = static_cast<uint8_t*>(to);
  while (n-- != 0)
    *d++ = static_cast<uint8_t>(value);
  return to;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}
}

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
