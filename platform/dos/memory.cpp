// platform/dos/memory.cpp - memory on DOS: the near heap and far blocks (the C memory routines
// are platform/freestanding/memory_routines.cpp).
//
// Small blocks come from the near heap between the program's data and its stack, so that the
// core reaches them by plain addresses. Far blocks are DOS memory blocks (int 21h 48h), one
// segment each, reached only by copying.
#include <cstddef>
#include <cstdint>

#include "platform/dos/bios.hpp"
#include "platform/platform.hpp"

extern "C" {
// Set by the linker script: where the heap starts and how much stack it leaves below 64 KB.
extern char __heap_start[];
extern char __stack_size[];
}

namespace {

constexpr int kOutOfMemory = 8;  // DOS: insufficient memory

// A heap block: a header of its size (header included) and whether it is free, then the
// bytes. The blocks lie end to end from the heap's start to its end.
struct Header {
  uint16_t size;
  uint16_t free;
};

bool heap_ready_ = false;
uint32_t heap_start_ = 0;
uint32_t heap_end_ = 0;

Header* At(uint32_t offset) {
  return reinterpret_cast<Header*>(static_cast<uintptr_t>(offset));
}

void SetUpHeap() {
  heap_start_ = (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__heap_start)) + 1) & ~1u;
  heap_end_ = 0x10000u - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__stack_size));
  // The heap is cut into blocks of at most 65532 bytes, so that a size fits its header.
  for (uint32_t at = heap_start_; at < heap_end_;) {
    uint32_t n = heap_end_ - at < 0xFFFC ? heap_end_ - at : 0xFFFC;
    At(at)->size = static_cast<uint16_t>(n);
    At(at)->free = 1;
    at += n;
  }
  heap_ready_ = true;
}

// Joins each free block with the free blocks behind it.
void Coalesce() {
  for (uint32_t at = heap_start_; at < heap_end_; at += At(at)->size) {
    Header* h = At(at);
    while (h->free != 0 && at + h->size < heap_end_) {
      Header* next = At(at + h->size);
      if (next->free == 0 || uint32_t{h->size} + next->size > 0xFFFC) break;
      h->size = static_cast<uint16_t>(h->size + next->size);
    }
  }
}

}  // namespace

namespace platform {

void* AllocateBlock(uint32_t size) {
  if (!heap_ready_) SetUpHeap();
  const uint32_t need = (size + sizeof(Header) + 1) & ~1u;
  for (uint32_t at = heap_start_; need <= 0xFFFC && at < heap_end_; at += At(at)->size) {
    Header* h = At(at);
    if (h->free == 0 || h->size < need) continue;
    // What is left over becomes a free block of its own when it can hold anything.
    if (h->size - need >= sizeof(Header) + 2) {
      Header* rest = At(at + need);
      rest->size = static_cast<uint16_t>(h->size - need);
      rest->free = 1;
      h->size = static_cast<uint16_t>(need);
    }
    h->free = 0;
    return h + 1;
  }
  FailProgram(kOutOfMemory, "memory", "out of memory");
}

void ReleaseBlock(void* block) {
  if (block == nullptr) return;
  static_cast<Header*>(block)[-1].free = 1;
  Coalesce();
}

FarBlock AllocateFarBlock(uint32_t size) {
  // A far block is one segment: its offsets are 16 bits.
  if (size > 0x10000) FailProgram(kOutOfMemory, "memory", "a block larger than 64 KB");
  dos::Regs r;
  r.ax = 0x4800;
  r.bx = (size + 15) / 16;
  dos::Interrupt<0x21>(r);
  if (r.carry) FailProgram(kOutOfMemory, "memory", "out of memory");
  return FarBlock{dos::Ax(r)};
}

void ReleaseFarBlock(FarBlock block) {
  if (block.id == 0) return;
  dos::Regs r;
  r.ax = 0x4900;
  dos::DosWithEs(static_cast<uint16_t>(block.id), r);
}

void CopyToFar(FarBlock block, uint32_t offset, const void* bytes, uint32_t count) {
  dos::CopyToSegment(static_cast<uint16_t>(block.id), static_cast<uint16_t>(offset), bytes,
                     static_cast<uint16_t>(count));
}

void CopyFromFar(FarBlock block, uint32_t offset, void* bytes, uint32_t count) {
  dos::CopyFromSegment(static_cast<uint16_t>(block.id), static_cast<uint16_t>(offset), bytes,
                       static_cast<uint16_t>(count));
}

uint32_t LargestFreeBlock() {
  // Asking for more than there can be gets the largest block's size in paragraphs.
  dos::Regs r;
  r.ax = 0x4800;
  r.bx = 0xFFFF;
  dos::Interrupt<0x21>(r);
  return (r.bx & 0xFFFF) * 16;
}

}  // namespace platform
