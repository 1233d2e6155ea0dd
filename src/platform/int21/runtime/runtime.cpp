/*
 * Supplies the functions that compiled code and the library headers call by fixed names, and
 * brings the program to its end. At the start, mark_stack_space() lays the pattern that
 * stack_peak() reads at the end, and install_handlers() saves the break vector that end_program()
 * puts back. The throw hooks end in fail(), which writes a message and calls end_program(); that
 * runs the exit handlers, then writes the memory log, then terminates.
 */
#include "platform/int21/runtime/runtime.h"

#include <bits/functexcept.h>

#include <cstddef>
#include <cstdint>

#include "platform/int21/calls.h"

// What the compiler and the standard library headers expect from a C and C++
// runtime, for a freestanding program: memory and string functions, the C++
// ABI hooks, and the throw hooks of a build without exceptions, which end the
// program with a message.

namespace {

constexpr std::uint8_t internalErrorStatus = 255;
constexpr std::uint8_t outOfMemoryStatus = 8;
constexpr std::uint8_t stackPattern = 0xA5;
constexpr std::size_t maxExitHandlers = 32;

struct ExitHandler {
  void (*function)(void*);
  void* argument;
};

// A fixed table, so that registering a handler takes nothing from the heap.
ExitHandler exitHandlers[maxExitHandlers];
std::size_t exitHandlerCount = 0;
const char* memoryLog = nullptr;
// Stays false until install_handlers() has read the old vector, so an earlier end does not write
// the zero segment and offset below into the interrupt table.
bool biosBreakSaved = false;
std::uint16_t biosBreakSegment = 0, biosBreakOffset = 0;
constexpr std::uint8_t biosBreak = 0x1B, dosBreak = 0x23, criticalError = 0x24;
std::uint32_t stackFloor = 0;  // where the stack pattern begins

char* at(std::uint32_t offset) {
  return reinterpret_cast<char*>(static_cast<std::uintptr_t>(offset));
}

std::uint32_t stack_pointer() {
  std::uint32_t sp;
  asm volatile("movl %%esp, %0" : "=r"(sp));
  return sp;
}

// Digits come out lowest first and are copied back in reverse: 305 is stored as 5, 0, 3. The do
// loop makes 0 print one digit, and ten places hold the largest 32-bit value. Moves `out` past the
// text and adds no zero byte.
void append_number(char*& out, std::uint32_t value) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
}

// The deepest the stack went: the first byte above the heap's peak that lost its pattern.
std::uint32_t stack_peak() {
  // The heap may have grown over the pattern since it was laid, so the scan starts above its
  // latest peak.
  std::uint32_t from = platform::int21::heap_peak_end();
  if (from < stackFloor) from = stackFloor;
  while (from < vornikat_stack_top && static_cast<std::uint8_t>(*at(from)) == stackPattern) ++from;
  // With the top at 0x10000 and the first changed byte at 0xFC00, the result is 1024 bytes.
  return vornikat_stack_top - from;
}

void write_memory_log() {
  // The longest line is 34 characters: 5 and 7 of text, two numbers of up to 10 digits, and CR LF.
  char line[48] = "heap ";
  char* out = line + 5;
  append_number(out, platform::int21::heap_peak());
  for (const char* text = " stack "; *text;) *out++ = *text++;
  append_number(out, stack_peak());
  *out++ = '\r';
  *out++ = '\n';
  std::uint16_t handle = 0;
  // Tries an existing log first and creates one only when that fails, so earlier lines stay. When
  // both fail, the log is dropped and the program still ends with its own status.
  if (platform::int21::open_for_writing(memoryLog, handle) != 0 &&
      platform::int21::create(memoryLog, handle) != 0)
    return;
  platform::int21::seek_to_end(handle);
  platform::int21::write(handle, line, static_cast<std::uint16_t>(out - line));
  platform::int21::close(handle);
}

[[noreturn]] void fail(const char* message, std::uint8_t status) {
  platform::int21::write_now(message);
  platform::int21::end_program(status);
}

}  // namespace

namespace platform::int21 {

void set_memory_log(const char* path) { memoryLog = path; }

void mark_stack_space() {
  std::uint32_t from = heap_peak_end();
  // The gap of 64 bytes keeps the fill below this function's own frame, which the loop is still
  // using.
  std::uint32_t to = stack_pointer() - 64;
  stackFloor = from;
  for (std::uint32_t p = from; p < to; ++p) *at(p) = static_cast<char>(stackPattern);
}

void install_handlers() {
  // The old vector must be read before the new one is set, or end_program() would put back the
  // program's own handler.
  get_far_vector(biosBreak, biosBreakSegment, biosBreakOffset);
  biosBreakSaved = true;
  set_vector(biosBreak, vornikat_bios_break_handler);
  set_vector(dosBreak, vornikat_break_handler);
  set_vector(criticalError, vornikat_critical_handler);
}

void end_program(std::uint8_t status) {
  // Left in place, the vector would point into memory that no longer belongs to the program once
  // it has ended.
  if (biosBreakSaved) set_far_vector(biosBreak, biosBreakSegment, biosBreakOffset);
  while (exitHandlerCount > 0) {
    // Runs the handlers last registered first. The count drops before the call, so a handler that
    // itself ends the program is not run again.
    ExitHandler& handler = exitHandlers[--exitHandlerCount];
    handler.function(handler.argument);
  }
  // Comes after the handlers, so that the heap and stack they use are counted in the peaks.
  if (memoryLog) write_memory_log();
  terminate(status);
}

// Allocates nothing, so it can still report that the heap is full. It bypasses the Output buffer,
// so text still held there has not been written yet.
void write_now(const char* text) {
  std::uint16_t length = 0;
  while (text[length]) ++length;
  write(1, text, length);
  write(1, "\r\n", 2);
}

}  // namespace platform::int21

extern "C" {

void* __dso_handle = &__dso_handle;

int __cxa_atexit(void (*function)(void*), void* argument, void*) {
  // A full table gives a nonzero result, the ABI's sign that the handler was not registered.
  if (exitHandlerCount == maxExitHandlers) return -1;
  exitHandlers[exitHandlerCount++] = ExitHandler{function, argument};
  return 0;
}

void __cxa_pure_virtual() {
  fail("Internal error: a pure virtual function was called.", internalErrorStatus);
}

void* memcpy(void* destination, const void* source, std::size_t size) {
  auto* to = static_cast<unsigned char*>(destination);
  auto* from = static_cast<const unsigned char*>(source);
  while (size--) *to++ = *from++;
  return destination;
}

void* memmove(void* destination, const void* source, std::size_t size) {
  auto* to = static_cast<unsigned char*>(destination);
  auto* from = static_cast<const unsigned char*>(source);
  // Relies on memcpy() above copying upwards, which suits a destination below the source.
  // Otherwise the loop copies from the end: moving "ABC" up by one place must move C before B is
  // written over it.
  if (to < from) return memcpy(destination, source, size);
  while (size--) to[size] = from[size];
  return destination;
}

void* memset(void* destination, int value, std::size_t size) {
  auto* to = static_cast<unsigned char*>(destination);
  while (size--) *to++ = static_cast<unsigned char>(value);
  return destination;
}

int memcmp(const void* first, const void* second, std::size_t size) {
  auto* a = static_cast<const unsigned char*>(first);
  auto* b = static_cast<const unsigned char*>(second);
  for (; size--; ++a, ++b) {
    // Bytes compare as unsigned, so 0x80 ranks above 0x7F.
    if (*a != *b) return *a < *b ? -1 : 1;
  }
  return 0;
}

void* memchr(const void* where, int value, std::size_t size) {
  auto* p = static_cast<const unsigned char*>(where);
  for (; size--; ++p) {
    if (*p == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(p);
  }
  return nullptr;
}

std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length]) ++length;
  return length;
}

long long llabs(long long value) { return value < 0 ? -value : value; }

}  // extern "C"

namespace std {

// The library headers call these hooks where they would throw, and do not expect them to return;
// fail() never does.
void __throw_bad_alloc() { fail("Out of memory: the run ends here.", outOfMemoryStatus); }
void __throw_length_error(const char*) {
  fail("Internal error: a text grew too long.", internalErrorStatus);
}
void __throw_logic_error(const char*) {
  fail("Internal error: a logic error.", internalErrorStatus);
}
void __throw_out_of_range_fmt(const char*, ...) {
  fail("Internal error: an index out of range.", internalErrorStatus);
}
void __throw_out_of_range(const char*) {
  fail("Internal error: an index out of range.", internalErrorStatus);
}
void __throw_bad_array_new_length() {
  fail("Out of memory: the run ends here.", outOfMemoryStatus);
}
void __throw_bad_optional_access() {
  fail("Internal error: an empty optional was read.", internalErrorStatus);
}

}  // namespace std
