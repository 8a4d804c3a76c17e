// The console and the terminal are built, and do all their work, without
// the heap: main builds them before a run and reports a std::bad_alloc
// through them.  Every form of operator new and delete in this test binary
// is replaced, so that allocations can be counted; malloc and free stay
// underneath, so a sanitizer still pairs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string_view>

#include "console/console.h"
#include "platform/fakes/memory_environment.h"
#include "platform/fakes/recording_terminal.h"
#include "platform/host/host_terminal.h"
#include "platform/terminal.h"

namespace {

long allocation_count = 0;  // by every operator new of this binary

void* Counted(std::size_t size) {
  ++allocation_count;
  return std::malloc(std::max<std::size_t>(size, 1));
}

void* CountedAligned(std::size_t size, std::align_val_t alignment) {
  ++allocation_count;
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc takes only whole multiples of the alignment.
  return std::aligned_alloc(
      align, (std::max<std::size_t>(size, 1) + align - 1) / align * align);
}

void* OrThrow(void* allocated) {
  if (allocated == nullptr) throw std::bad_alloc();
  return allocated;
}

}  // namespace

void* operator new(std::size_t size) { return OrThrow(Counted(size)); }
void* operator new[](std::size_t size) { return OrThrow(Counted(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Counted(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return OrThrow(CountedAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return OrThrow(CountedAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t&) noexcept {
  return CountedAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return CountedAligned(size, alignment);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t,
                     const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t,
                       const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace console {
namespace {

// How many allocations `work` makes.
template <typename Work>
long AllocationsIn(Work work) {
  const long before = allocation_count;
  work();
  return allocation_count - before;
}

// A present terminal of 25 rows that keeps what it is sent in a buffer of
// its own, so that its keeping costs no allocation.
class FixedBufferTerminal final : public platform::Terminal {
 public:
  FixedBufferTerminal(int columns, bool is_utf8)
      : columns_(columns), is_utf8_(is_utf8) {}

  bool is_present() const override { return true; }
  int columns() const override { return columns_; }
  int rows() const override { return Screen::kRows; }
  bool is_utf8() const override { return is_utf8_; }
  bool is_standard_error() const override { return false; }
  void Write(std::string_view bytes) override {
    if (bytes.size() > buffer_.size() - size_) {
      is_overflowed_ = true;
      return;
    }
    std::copy(bytes.begin(), bytes.end(), buffer_.begin() + size_);
    size_ += bytes.size();
  }
  void StartBell() override { ++bell_count_; }
  void WaitForBell() override {}

  std::string_view written() const { return {buffer_.data(), size_}; }
  bool is_overflowed() const { return is_overflowed_; }
  int bell_count() const { return bell_count_; }

 private:
  int columns_;
  bool is_utf8_;
  std::array<char, 64 * 1024> buffer_;
  std::size_t size_ = 0;
  bool is_overflowed_ = false;
  int bell_count_ = 0;
};

constexpr std::string_view kCaller =
    "MAX EXAMPLE              21:47:09   MAPLEVALE QX            2400 BAUD";
constexpr std::string_view kHundredCharacters =
    "A text of a hundred characters, longer than a row of the screen, "
    "which wraps onto the rows below it.";
static_assert(kHundredCharacters.size() == 100);

// A whole run's worth of console work: the banner, a dropped carrier, 21
// list lines (the last two scroll the screen), a name with a bell and one
// with a form feed, a text wider than a row, and a failure report.
void WorkOfARun(Console& console) {
  console.ShowBanner("TOLV 1.0  Recent callers list",
                     "Your BBS  Dial-up 555-0100  300-19200 BAUD");
  console.PrintText("ODA V. SAMPLE dropped carrier!");
  console.ShowListLine(5, {"ODA V. SAMPLE", " dropped carrier"});
  for (int shown = 1; shown < 21; ++shown) {
    switch (shown) {
      case 7:
        console.ShowListLine(5 + shown,
                             {"RINGING\aCALLER", kCaller.substr(14)});
        break;
      case 9:
        console.ShowListLine(5 + shown, {"FORM\fFEED", kCaller.substr(9)});
        break;
      default:
        console.ShowListLine(5 + shown, {kCaller});
        break;
    }
  }
  console.PrintText(kHundredCharacters);
  console.PrintLineEnd();
  console.PrintText("Error 7 at position: 199");
  console.ClearScreen();
  console.MoveCursor(3, 1, Position::kListPosition);
  console.Finish();
}

TEST(ConsoleAllocation, WorkOfARunUsesNoHeap) {
  struct Case {
    int columns;
    bool is_utf8;
  };
  const Case kCases[] = {{80, true}, {80, false}, {40, true}};
  for (const Case& c : kCases) {
    FixedBufferTerminal fixed(c.columns, c.is_utf8);
    platform::RecordingTerminal recording(c.columns, Screen::kRows, c.is_utf8);

    EXPECT_EQ(0, AllocationsIn([&] {
                Console console(fixed);
                WorkOfARun(console);
              }))
        << c.columns << " columns, utf8 " << c.is_utf8;
    // The count is live: the recording fake's string grows as it keeps
    // the same bytes, which the fixed one got whole.
    EXPECT_LT(0, AllocationsIn([&] {
                Console console(recording);
                WorkOfARun(console);
              }));
    EXPECT_FALSE(fixed.is_overflowed());
    EXPECT_EQ(recording.written(), fixed.written())
        << c.columns << " columns, utf8 " << c.is_utf8;
    EXPECT_EQ(1, fixed.bell_count());
  }
}

TEST(ConsoleAllocation, HostTerminalAndConsoleAreBuiltWithoutTheHeap) {
  // As main builds them, with or without a controlling terminal: building
  // them draws nothing.
  EXPECT_EQ(0, AllocationsIn([] {
              const platform::MemoryEnvironment environment;
              platform::HostTerminal terminal(environment);
              Console console(terminal);
            }));
  // A locale name too long to be kept in a string without the heap.
  bool is_utf8 = false;
  EXPECT_EQ(0, AllocationsIn([&] {
              is_utf8 = platform::LocaleIsUtf8(
                  nullptr, "de_DE.UTF-8@euro-and-a-long-modifier", nullptr);
            }));
  EXPECT_TRUE(is_utf8);
}

}  // namespace
}  // namespace console
