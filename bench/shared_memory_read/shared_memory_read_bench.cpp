// What reading a game's page costs through its descriptor (platform::SharedMemory, one pread per
// read), next to loads from a mapping of the same page, which a page shrunk by its maker turns
// into SIGBUS. Three access patterns of the readers:
//   Poll: ACC's wait for a new sample, every 2 ms: the graphics page's packet_id and status
//         (8 bytes) and the physics page's packet_id (4 bytes).
//   AccSample: one new ACC sample: the physics (800 bytes) and graphics (1588 bytes) pages copied,
//         each with its packet_id read again to check the copy.
//   IRacingPass: one iRacing frame: the header (112 bytes), a variable table of 300 variables
//         (43,200 bytes), a 1,200-byte data buffer and the header again.
// The pages are POSIX shared memory of this process, made by the benchmark itself.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/shared_memory.hpp"

namespace {

// A page made for the benchmark, mapped for the baseline and opened by name for the new path.
class BenchPage {
 public:
  explicit BenchPage(std::size_t size)
      : name_("drevane_bench_" + std::to_string(::getpid()) + "_" + std::to_string(size)),
        size_(size) {
    const std::string object = "/" + name_;
    const int fd = shm_open(object.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) throw std::runtime_error("shm");
    view_ = static_cast<std::byte*>(mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0));
    close(fd);
    if (view_ == MAP_FAILED) throw std::runtime_error("mmap");
    auto opened = platform::SharedMemory::open("Local\\" + name_);
    if (!opened) throw std::runtime_error(opened.error());
    memory_ = std::make_unique<platform::SharedMemory>(std::move(*opened));
  }
  ~BenchPage() {
    munmap(view_, size_);
    shm_unlink(("/" + name_).c_str());
  }
  BenchPage(const BenchPage&) = delete;
  BenchPage& operator=(const BenchPage&) = delete;

  const std::byte* view() const { return view_; }
  const platform::SharedMemory& memory() const { return *memory_; }

 private:
  std::string name_;
  std::size_t size_;
  std::byte* view_ = nullptr;
  std::unique_ptr<platform::SharedMemory> memory_;
};

std::int32_t load(const std::byte* view, std::size_t offset) {
  return __atomic_load_n(reinterpret_cast<const std::int32_t*>(view + offset), __ATOMIC_ACQUIRE);
}

std::int32_t read_i32(const platform::SharedMemory& page, std::size_t offset) {
  std::int32_t value = 0;
  if (!page.read(offset, std::as_writable_bytes(std::span(&value, 1)))) std::abort();
  return value;
}

void read_or_abort(const platform::SharedMemory& page, std::span<std::byte> into) {
  if (!page.read(0, into)) std::abort();
}

void BM_PollMapped(benchmark::State& state) {
  BenchPage physics(800), graphics(1588);
  for (auto _ : state) {
    benchmark::DoNotOptimize(load(graphics.view(), 0));
    benchmark::DoNotOptimize(load(graphics.view(), 4));
    benchmark::DoNotOptimize(load(physics.view(), 0));
  }
}
BENCHMARK(BM_PollMapped);

void BM_PollRead(benchmark::State& state) {
  BenchPage physics(800), graphics(1588);
  std::array<std::byte, 8> head;
  for (auto _ : state) {
    read_or_abort(graphics.memory(), head);
    benchmark::DoNotOptimize(head);
    benchmark::DoNotOptimize(read_i32(physics.memory(), 0));
  }
}
BENCHMARK(BM_PollRead);

void BM_AccSampleMapped(benchmark::State& state) {
  BenchPage physics(800), graphics(1588);
  std::array<std::byte, 800> physics_copy;
  std::array<std::byte, 1588> graphics_copy;
  for (auto _ : state) {
    std::memcpy(physics_copy.data(), physics.view(), physics_copy.size());
    benchmark::DoNotOptimize(physics_copy.data());
    benchmark::DoNotOptimize(load(physics.view(), 0));
    std::memcpy(graphics_copy.data(), graphics.view(), graphics_copy.size());
    benchmark::DoNotOptimize(graphics_copy.data());
    benchmark::DoNotOptimize(load(graphics.view(), 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AccSampleMapped);

void BM_AccSampleRead(benchmark::State& state) {
  BenchPage physics(800), graphics(1588);
  std::array<std::byte, 800> physics_copy;
  std::array<std::byte, 1588> graphics_copy;
  for (auto _ : state) {
    read_or_abort(physics.memory(), physics_copy);
    benchmark::DoNotOptimize(read_i32(physics.memory(), 0));
    read_or_abort(graphics.memory(), graphics_copy);
    benchmark::DoNotOptimize(read_i32(graphics.memory(), 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AccSampleRead);

constexpr std::size_t kIRacingPage = 1 << 20;
constexpr std::size_t kVarTable = 300 * 144;
constexpr std::size_t kDataBuffer = 1200;

void BM_IRacingPassMapped(benchmark::State& state) {
  BenchPage page(kIRacingPage);
  std::array<std::byte, 112> header;
  std::vector<std::byte> table(kVarTable), data(kDataBuffer);
  for (auto _ : state) {
    std::memcpy(header.data(), page.view(), header.size());
    std::memcpy(table.data(), page.view() + 112, table.size());
    std::memcpy(data.data(), page.view() + 65536, data.size());
    benchmark::DoNotOptimize(header.data());
    std::memcpy(header.data(), page.view(), header.size());
    benchmark::DoNotOptimize(header.data());
    benchmark::DoNotOptimize(table.data());
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_IRacingPassMapped);

void BM_IRacingPassRead(benchmark::State& state) {
  BenchPage page(kIRacingPage);
  std::array<std::byte, 112> header;
  std::vector<std::byte> table(kVarTable), data(kDataBuffer);
  for (auto _ : state) {
    if (!page.memory().read(0, header) || !page.memory().read(112, table) ||
        !page.memory().read(65536, data) || !page.memory().read(0, header)) {
      std::abort();
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_IRacingPassRead);

}  // namespace
