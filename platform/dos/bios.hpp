// platform/dos/bios.hpp - the DOS backend's way into the BIOS, DOS and the mouse driver.
//
// The program runs in the small model: code in CS, and data, stack and heap in one segment
// that DS, SS and ES all hold (the compiler relies on that). Memory outside it, the video
// buffer and the large blocks, is reached only through the copies below, which give ES back
// as they found it; FS, which the compiler never uses, is theirs.
#pragma once

#include <cstdint>

namespace dos {

// The general registers as an interrupt takes and gives them; carry is the flag DOS sets on
// an error.
struct Regs {
  uint32_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false;
};

template <uint8_t N>
inline void Interrupt(Regs& r) {
  asm volatile("int %[n]"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di),
                 "=@ccc"(r.carry)
               : [n] "i"(N)
               : "memory", "cc");
}

// Interrupt 21h with ES set to a segment for the call (memory release and resize).
inline Regs DosWithEs(uint16_t es, Regs r) {
  asm volatile(
      "pushw %%es\n\t"
      "mov %w[es], %%es\n\t"
      "int $0x21\n\t"
      "popw %%es"
      : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccc"(r.carry)
      : [es] "r"(es)
      : "memory", "cc");
  return r;
}

inline uint16_t Ax(const Regs& r) {
  return static_cast<uint16_t>(r.ax);
}
inline uint8_t Ah(const Regs& r) {
  return static_cast<uint8_t>(r.ax >> 8);
}
inline uint8_t Al(const Regs& r) {
  return static_cast<uint8_t>(r.ax);
}

// The program's own data segment (DS).
inline uint16_t DataSegment() {
  uint16_t ds;
  asm volatile("mov %%ds, %0" : "=r"(ds));
  return ds;
}

// Copies count bytes (below 65536) between the data segment and segment:offset.
inline void CopyToSegment(uint16_t segment, uint16_t offset, const void* from, uint16_t count) {
  uint32_t src = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(from));
  uint32_t dst = offset;
  uint32_t n = count;
  // Four bytes a step, then the rest: a rep step costs a slow machine the same whatever it moves.
  asm volatile(
      "pushw %%es\n\t"
      "mov %w[seg], %%es\n\t"
      "cld\n\t"
      "mov %%ecx, %%eax\n\t"
      "shr $2, %%ecx\n\t"
      "rep movsl\n\t"
      "mov %%eax, %%ecx\n\t"
      "and $3, %%ecx\n\t"
      "rep movsb\n\t"
      "popw %%es"
      : "+S"(src), "+D"(dst), "+c"(n)
      : [seg] "r"(segment)
      : "eax", "memory");
}

inline void CopyFromSegment(uint16_t segment, uint16_t offset, void* to, uint16_t count) {
  uint32_t src = offset;
  uint32_t dst = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(to));
  uint32_t n = count;
  asm volatile(
      "mov %w[seg], %%fs\n\t"
      "cld\n\t"
      "mov %%ecx, %%eax\n\t"
      "shr $2, %%ecx\n\t"
      "rep movsl %%fs:(%%si), %%es:(%%di)\n\t"
      "mov %%eax, %%ecx\n\t"
      "and $3, %%ecx\n\t"
      "rep movsb %%fs:(%%si), %%es:(%%di)"
      : "+S"(src), "+D"(dst), "+c"(n)
      : [seg] "r"(segment)
      : "eax", "memory");
}

// Reads up to count bytes from a DOS handle into segment:offset (int 21h 3Fh with DS on that
// segment for the call; count must not run past the segment's end). Returns the carry flag; ax
// is the number of bytes read or the error.
inline bool ReadHandleToSegment(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count,
                                uint16_t* ax) {
  uint32_t a = 0x3F00;
  bool carry;
  asm volatile(
      "pushw %%ds\n\t"
      "mov %w[seg], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(a), "=@ccc"(carry)
      : "b"(uint32_t{handle}), "c"(uint32_t{count}), "d"(uint32_t{offset}), [seg] "r"(segment)
      : "memory", "cc");
  *ax = static_cast<uint16_t>(a);
  return carry;
}

inline uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  uint8_t b;
  CopyFromSegment(segment, offset, &b, 1);
  return b;
}

inline uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  uint16_t w;
  CopyFromSegment(segment, offset, &w, 2);
  return w;
}

// The BIOS tick counter at 0040:006C, 18.2 ticks a second, back to 0 at midnight.
inline uint32_t BiosTicks() {
  uint32_t t;
  CopyFromSegment(0x40, 0x6C, &t, 4);
  return t;
}

// Set by the start-up code: the segment of the program's PSP.
extern "C" uint16_t dos_psp_segment;

}  // namespace dos
