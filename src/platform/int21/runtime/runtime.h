#pragma once

#include <cstdint>

// The freestanding runtime of the real-DOS build: the heap between the end of
// the program's data and its stack, and the end of the program.
namespace platform::int21 {

// True once an allocation could only be met from the memory reserve: the run
// should end before the next file.
bool memory_reserve_used();

// The heap's peak in bytes, and the offset just past it.
std::uint32_t heap_peak();
std::uint32_t heap_peak_end();

// Fills the free space between the heap and the stack with a pattern, so that
// the stack's peak can be read at the end; called once at start.
void mark_stack_space();

// Installs the Ctrl-Break (INT 1Bh, 23h) and critical-error (24h) handlers;
// end_program() puts the BIOS's 1Bh back, which DOS does not restore.
void install_handlers();

// Where the heap and stack peaks are appended at the end ("heap N stack N"),
// or nullptr; for measuring the reserves the build sets aside.
void set_memory_log(const char* path);

// Writes the memory log when one is set, then ends the program with `status`.
[[noreturn]] void end_program(std::uint8_t status);

// Writes one line to standard output at once, unbuffered, with CR LF.
void write_now(const char* text);

}  // namespace platform::int21

// Set by the start-up code: the top of the stack, a byte offset (0x10000 for
// a full segment).
extern "C" std::uint32_t vornikat_stack_top;
