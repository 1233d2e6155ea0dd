// The directory index on its own: the time to build it from a listing of
// 1,000, 10,000 and 100,000 names and to look a name up in it, and the heap
// bytes it holds per entry, counted by the replaced operator new below (the
// listing it is built from is the host's and is not counted). The run ends
// with a table of bytes per entry, held afterwards and at the update's peak.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/host_dos/directory_index.h"

namespace {

// Every allocation carries its size in front of it, so that a delete without
// a size still tells how much went back.
constexpr std::size_t header = alignof(std::max_align_t);
std::size_t liveBytes = 0;
std::size_t peakBytes = 0;

void* counted_new(std::size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(size + header));
  if (!block) throw std::bad_alloc();
  *reinterpret_cast<std::size_t*>(block) = size;
  liveBytes += size;
  if (liveBytes > peakBytes) peakBytes = liveBytes;
  return block + header;
}

void counted_delete(void* pointer) noexcept {
  if (!pointer) return;
  auto* block = static_cast<unsigned char*>(pointer) - header;
  liveBytes -= *reinterpret_cast<std::size_t*>(block);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void operator delete(void* pointer) noexcept { counted_delete(pointer); }
void operator delete[](void* pointer) noexcept { counted_delete(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { counted_delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { counted_delete(pointer); }

namespace {

constexpr int sizes[] = {1000, 10000, 100000};

// Names as a large folder holds them: eight characters and an extension, half
// of them in lower case (whose host spelling differs from the DOS name).
std::vector<platform::HostEntry> listing_of(int entries) {
  std::vector<platform::HostEntry> listing;
  char name[16];
  for (int n = 0; n < entries; ++n) {
    std::snprintf(name, sizeof name, n % 2 ? "F%07d.DAT" : "f%07d.dat", n);
    listing.push_back(platform::HostEntry{name, platform::EntryKind::File});
  }
  return listing;
}

struct Memory {
  double heldPerEntry = 0;
  double peakPerEntry = 0;
};
std::map<int, Memory> memory;

void IndexUpdate(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const auto listing = listing_of(entries);
  for (auto _ : state) {
    const std::size_t before = liveBytes;
    peakBytes = liveBytes;
    platform::DirectoryIndex index;
    index.update(listing);
    benchmark::DoNotOptimize(index.size());
    state.PauseTiming();
    memory[entries] =
        Memory{double(liveBytes - before) / entries, double(peakBytes - before) / entries};
    state.ResumeTiming();
  }
  state.counters["held_bytes_per_entry"] = memory[entries].heldPerEntry;
  state.counters["peak_bytes_per_entry"] = memory[entries].peakPerEntry;
  state.SetItemsProcessed(state.iterations() * entries);
}

void IndexFind(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const auto listing = listing_of(entries);
  platform::DirectoryIndex index;
  index.update(listing);
  std::vector<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    std::string name = listing[static_cast<std::size_t>(i) * entries / 1000].name;
    for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    names.push_back(name);
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.slot_of(names[next]));
    if (++next == names.size()) next = 0;
  }
}

void by_size(benchmark::internal::Benchmark* b) {
  for (int entries : sizes) b->Arg(entries);
}

BENCHMARK(IndexUpdate)->Apply(by_size)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexFind)->Apply(by_size);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nHeap bytes of the index per entry (the target is at most 100)\n");
  std::printf("%9s %10s %10s\n", "entries", "held", "peak");
  for (const auto& [entries, bytes] : memory)
    std::printf("%9d %10.1f %10.1f\n", entries, bytes.heldPerEntry, bytes.peakPerEntry);
  benchmark::Shutdown();
  return 0;
}
