/*
 * Turns DOS services into plain functions. A wrapper fills a register set that starts at zero,
 * lets call() run INT 21h and takes its result from the registers DOS left; where a failure is
 * reported, carry and AX become 0 or an error code. The vector calls and peek() work with segment
 * registers, so they have assembly of their own. A search leans on state DOS keeps between calls:
 * the transfer area comes first, then find first, then find next.
 */
#include "platform/int21/calls.h"

namespace platform::int21 {

namespace {

// AX is an error code only when carry is set. A failure that leaves AX at 0 becomes 1, so it
// cannot pass for success.
int error_of(bool carry, const Registers& r) { return carry ? (r.ax ? r.ax : 1) : 0; }

int simple(std::uint16_t ax, const void* dx) {
  Registers r;
  r.ax = ax;
  r.dx = offset_of(dx);
  bool carry = call(r);
  return error_of(carry, r);
}

}  // namespace

bool call(Registers& r) {
  // Carry is stored by the instruction right after the interrupt, before other code can change the
  // flags. The memory clobber makes the compiler write buffers out before DOS reads them and
  // reload what DOS filled in.
  std::uint8_t carry;
  asm volatile("int $0x21\n\tsetc %6"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=m"(carry)
               :
               : "cc", "memory");
  return carry != 0;
}

void set_transfer_area(void* area) { simple(0x1A00, area); }

int find_first(const char* pattern, std::uint16_t attributes) {
  Registers r;
  r.ax = 0x4E00;
  r.cx = attributes;
  r.dx = offset_of(pattern);
  bool carry = call(r);
  return error_of(carry, r);
}

int find_next() {
  Registers r;
  r.ax = 0x4F00;
  bool carry = call(r);
  return error_of(carry, r);
}

int get_attributes(const char* path, std::uint16_t& attributes) {
  Registers r;
  r.ax = 0x4300;
  r.dx = offset_of(path);
  bool carry = call(r);
  attributes = r.cx;
  return error_of(carry, r);
}

int rename(const char* from, const char* to) {
  Registers r;
  r.ax = 0x5600;
  r.dx = offset_of(from);
  r.di = offset_of(to);
  bool carry = call(r);
  return error_of(carry, r);
}

int remove(const char* path) { return simple(0x4100, path); }

void get_date(int& year, int& month, int& day) {
  Registers r;
  r.ax = 0x2A00;
  call(r);
  year = r.cx;
  month = r.dx >> 8;
  day = r.dx & 0xFF;
}

int current_drive() {
  Registers r;
  r.ax = 0x1900;
  call(r);
  return r.ax & 0xFF;
}

// DOS gives the path without drive or leading backslash. Drives count from 1 here, with 0 for the
// default drive, while current_drive() gives 0 for A.
int current_directory(int drive, char (&directory)[64]) {
  Registers r;
  r.ax = 0x4700;
  r.dx = static_cast<std::uint16_t>(drive);
  r.si = offset_of(directory);
  bool carry = call(r);
  return error_of(carry, r);
}

// After a failure `handle` holds the error code, so it may be used only when the result is 0.
int open_for_reading(const char* path, std::uint16_t& handle) {
  Registers r;
  r.ax = 0x3D00;
  r.dx = offset_of(path);
  bool carry = call(r);
  handle = r.ax;
  return error_of(carry, r);
}

int open_for_writing(const char* path, std::uint16_t& handle) {
  Registers r;
  r.ax = 0x3D01;
  r.dx = offset_of(path);
  bool carry = call(r);
  handle = r.ax;
  return error_of(carry, r);
}

// An existing file of this name is cut to zero length; open_for_writing() leaves its contents
// alone.
int create(const char* path, std::uint16_t& handle) {
  Registers r;
  r.ax = 0x3C00;
  r.dx = offset_of(path);
  bool carry = call(r);
  handle = r.ax;
  return error_of(carry, r);
}

void seek_to_end(std::uint16_t handle) {
  Registers r;
  r.ax = 0x4202;
  r.bx = handle;
  call(r);
}

int commit(std::uint16_t handle) {
  Registers r;
  r.ax = 0x6800;
  r.bx = handle;
  bool carry = call(r);
  return error_of(carry, r);
}

void close(std::uint16_t handle) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  call(r);
}

void reset_disk() {
  Registers r;
  r.ax = 0x0D00;
  call(r);
}

// A `size` of 0 is not a no-op: DOS then sets the file's length to the current position.
int write(std::uint16_t handle, const char* data, std::uint16_t size) {
  Registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = size;
  r.dx = offset_of(data);
  bool carry = call(r);
  if (carry) return r.ax;
  return r.ax == size ? 0 : 0x1D;  // a short write: the disk is full
}

void check_break() {
  Registers r;
  r.ax = 0x0B00;
  call(r);
}

void set_vector(std::uint8_t number, void (*handler)()) {
  set_far_vector(number, code_segment(),
                 static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(handler)));
}

void get_far_vector(std::uint8_t number, std::uint16_t& segment, std::uint16_t& offset) {
  // AH is the function and AL the vector, so 0x23 gives 0x3523. DOS answers in ES:BX, and the
  // program's own ES must come back afterwards.
  std::uint16_t ax = static_cast<std::uint16_t>(0x3500 | number);
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %0\n\tpopw %%es"
               : "=r"(segment), "=b"(offset), "+a"(ax)
               :
               : "cc", "memory");
}

// DOS takes the handler's segment in DS, which the program needs for its own data, so DS is
// changed only around the interrupt.
void set_far_vector(std::uint8_t number, std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t ax = static_cast<std::uint16_t>(0x2500 | number);
  asm volatile("pushw %%ds\n\tmovw %1, %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax)
               : "r"(segment), "d"(offset)
               : "cc", "memory");
}

int child_status() {
  Registers r;
  r.ax = 0x4D00;
  call(r);
  return r.ax;
}

void terminate(std::uint8_t status) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x4C00 | status);
  call(r);
  __builtin_unreachable();
}

std::uint8_t peek(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t value;
  // A 32-bit register can serve as the base in real mode whichever one the compiler picks;
  // widening the offset keeps the upper half zero.
  std::uint32_t address = offset;
  asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "r"(address)
               : "memory");
  return value;
}

std::uint16_t psp_segment() { return vornikat_psp_segment; }

// The low byte comes first: bytes 34h, 12h give 1234h.
std::uint16_t psp_word(std::uint16_t offset) {
  return static_cast<std::uint16_t>(peek(psp_segment(), offset) |
                                    peek(psp_segment(), static_cast<std::uint16_t>(offset + 1))
                                        << 8);
}

std::uint16_t code_segment() {
  std::uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

std::uint16_t data_segment() {
  std::uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

}  // namespace platform::int21
