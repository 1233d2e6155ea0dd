#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/int21/runtime/runtime.h"

// A first-fit heap from the end of the program's data up to the stack's
// reserve. Each block starts with a 16-bit word: its size in bytes (header
// included, always even) with the low bit set while it is in use. The last
// part of the heap is a reserve: an allocation that needs it is still met,
// and the run ends before the next file; one that does not fit even there
// ends the program at once. DOSBox never faults on a write past the segment,
// so this guard is what keeps the heap off the stack.

extern "C" char __bss_end[];
extern "C" const char vornikat_stack_reserve[];  // an absolute symbol: its address is its value
extern "C" const char vornikat_memory_reserve[];

namespace {

using Word = std::uint16_t;
constexpr Word usedBit = 1;
constexpr std::uint32_t stackSafety = 256;
constexpr std::uint8_t outOfMemoryStatus = 8;

char* heapStart = nullptr;
char* heapBreak = nullptr;
std::uint32_t peakBytes = 0;
bool reserveUsed = false;

std::uint32_t address(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}
Word& header(char* block) { return *reinterpret_cast<Word*>(block); }
Word size_of(char* block) { return static_cast<Word>(header(block) & ~usedBit); }
bool in_use(char* block) { return (header(block) & usedBit) != 0; }

std::uint32_t stack_pointer() {
  std::uint32_t sp;
  asm volatile("movl %%esp, %0" : "=r"(sp));
  return sp;
}

std::uint32_t hard_limit() {
  std::uint32_t limit = vornikat_stack_top - address(vornikat_stack_reserve);
  std::uint32_t belowStack = stack_pointer() - stackSafety;
  return limit < belowStack ? limit : belowStack;
}

void start_heap() {
  heapStart = __bss_end + (address(__bss_end) & 1);
  heapBreak = heapStart;
}

// Merges the free blocks that follow a free block.
void coalesce(char* block) {
  char* next = block + size_of(block);
  while (next < heapBreak && !in_use(next)) {
    header(block) = static_cast<Word>(size_of(block) + size_of(next));
    next = block + size_of(block);
  }
}

char* take(char* block, Word need) {
  Word size = size_of(block);
  if (size - need >= 4) {
    header(block + need) = static_cast<Word>(size - need);
    size = need;
  }
  header(block) = static_cast<Word>(size | usedBit);
  return block + sizeof(Word);
}

// The end of the heap moves up to hold a block of `need` bytes starting at `start`.
char* grow(char* start, Word need) {
  std::uint32_t end = address(start) + need;
  std::uint32_t softLimit = hard_limit() - address(vornikat_memory_reserve);
  if (end > hard_limit()) {
    platform::int21::write_now("Out of memory: the run ends here.");
    platform::int21::end_program(outOfMemoryStatus);
  }
  if (end > softLimit) reserveUsed = true;
  heapBreak = start + need;
  header(start) = need;
  if (address(heapBreak) - address(heapStart) > peakBytes)
    peakBytes = address(heapBreak) - address(heapStart);
  return take(start, need);
}

void* allocate(std::size_t bytes) {
  if (!heapStart) start_heap();
  if (bytes > 0xF000) {
    platform::int21::write_now("Out of memory: the run ends here.");
    platform::int21::end_program(outOfMemoryStatus);
  }
  Word need = static_cast<Word>((bytes + sizeof(Word) + 1) & ~std::size_t{1});
  if (need < 4) need = 4;
  char* lastFree = nullptr;
  for (char* block = heapStart; block < heapBreak; block += size_of(block)) {
    if (in_use(block)) continue;
    coalesce(block);
    if (size_of(block) >= need) return take(block, need);
    lastFree = block;
  }
  // A free block at the very end grows in place.
  bool endsFree = lastFree && lastFree + size_of(lastFree) == heapBreak;
  return grow(endsFree ? lastFree : heapBreak, need);
}

void release(void* pointer) {
  if (!pointer) return;
  char* block = static_cast<char*>(pointer) - sizeof(Word);
  header(block) = size_of(block);
  coalesce(block);
  if (block + size_of(block) == heapBreak) heapBreak = block;
}

}  // namespace

namespace platform::int21 {

bool memory_reserve_used() { return reserveUsed; }

std::uint32_t heap_peak() { return peakBytes; }

std::uint32_t heap_peak_end() { return address(heapStart ? heapStart : __bss_end) + peakBytes; }

}  // namespace platform::int21

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void operator delete(void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }
