// Test helper: a fixture with a directory of its own under /tmp, made for
// each test and removed after it, and the few ways the host's tests put
// files there and look at them.
#ifndef SRC_PLATFORM_HOST_HOST_SCRATCH_DIRECTORY_FOR_TESTS_H_
#define SRC_PLATFORM_HOST_HOST_SCRATCH_DIRECTORY_FOR_TESTS_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace platform {

class HostScratchDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tolv-host-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The place of `relative` in the directory, as the host has it.
  std::string Path(const std::string& relative) const {
    return dir_ + "/" + relative;
  }
  // `bytes` as the file `relative`, its directories made as needed.
  void Put(const std::string& relative, const std::string& bytes) {
    std::filesystem::create_directories(
        std::filesystem::path(Path(relative)).parent_path());
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  std::string Get(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in the directory `relative`.
  std::set<std::string> Listing(const std::string& relative) const {
    std::set<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(Path(relative)))
      names.insert(entry.path().filename().string());
    return names;
  }

  std::string dir_;
};

}  // namespace platform

#endif  // SRC_PLATFORM_HOST_HOST_SCRATCH_DIRECTORY_FOR_TESTS_H_
