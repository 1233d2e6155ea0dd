#pragma once

#include <cstdint>

// The INT 21h calls the real-DOS build makes, one function each. Data
// pointers are offsets in the program's data segment (DS = ES = SS), so a C++
// pointer is what DOS wants in DX, SI or DI; functions are offsets in the
// code segment. A call that can fail gives 0 or the DOS error code.
namespace platform::int21 {

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// Issues INT 21h with the registers given and returns them as DOS left them;
// true when DOS set the carry flag.
bool call(Registers& registers);

inline std::uint16_t offset_of(const void* pointer) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

void set_transfer_area(void* area);                                     // 1Ah
int find_first(const char* pattern, std::uint16_t attributes);          // 4Eh
int find_next();                                                        // 4Fh
int get_attributes(const char* path, std::uint16_t& attributes);        // 4300h
int rename(const char* from, const char* to);                           // 56h
int remove(const char* path);                                           // 41h
void get_date(int& year, int& month, int& day);                         // 2Ah
int current_drive();                                                    // 19h, 0 for A
int current_directory(int drive, char (&directory)[64]);                // 47h, drive 1 for A
int open_for_reading(const char* path, std::uint16_t& handle);          // 3D00h
int commit(std::uint16_t handle);                                       // 68h
void close(std::uint16_t handle);                                       // 3Eh
void reset_disk();                                                      // 0Dh
int write(std::uint16_t handle, const char* data, std::uint16_t size);  // 40h
int create(const char* path, std::uint16_t& handle);                    // 3Ch
int open_for_writing(const char* path, std::uint16_t& handle);          // 3D01h
void seek_to_end(std::uint16_t handle);                                 // 4202h
void check_break();                                                     // 0Bh
void set_vector(std::uint8_t number, void (*handler)());                // 25h, CS:handler
// A vector as a far address, read (35h) and set back (25h).
void get_far_vector(std::uint8_t number, std::uint16_t& segment, std::uint16_t& offset);
void set_far_vector(std::uint8_t number, std::uint16_t segment, std::uint16_t offset);
int child_status();                                // 4Dh: AH type, AL code
[[noreturn]] void terminate(std::uint8_t status);  // 4Ch

// The byte at segment:offset outside the data segment (the PSP, the environment).
std::uint8_t peek(std::uint16_t segment, std::uint16_t offset);
// The PSP's segment, noted by the start-up code, and a word in it.
std::uint16_t psp_segment();
std::uint16_t psp_word(std::uint16_t offset);
// The program's two segments: its code's, and its data's (DS = ES = SS).
std::uint16_t code_segment();
std::uint16_t data_segment();

}  // namespace platform::int21

// In the start-up file: runs the program at `path` with the parameter block
// of 4B00h, keeping SS:SP, DS and ES across the call; 0 or the DOS error code.
// Takes its arguments on the stack whatever -mregparm the build uses.
extern "C" __attribute__((regparm(0))) int vornikat_exec(const char* path,
                                                         const void* parameterBlock);
// In the start-up file: the INT 1Bh, 23h and 24h handlers and what they saw.
extern "C" void vornikat_bios_break_handler();
extern "C" void vornikat_break_handler();
extern "C" void vornikat_critical_handler();
extern "C" volatile std::uint8_t vornikat_break_seen;
extern "C" volatile std::uint8_t vornikat_critical_seen;
extern "C" volatile std::uint8_t vornikat_critical_drive;  // 0 for A
extern "C" volatile std::uint8_t vornikat_critical_code;   // low byte of DI
// In the start-up file: the PSP's segment, as DOS gave it at entry.
extern "C" std::uint16_t vornikat_psp_segment;
