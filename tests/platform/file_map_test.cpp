#include "platform/files/file_map.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "child_process.h"
#include "platform/process/private/fault_guard.h"

namespace zam::platform {
namespace {

// What a guarded read saw of a mapped file.
struct Reading {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  std::size_t read = 0;  // bytes read before the read was cut short
  unsigned sum = 0;
};

void read_every_page(void* context) {
  auto& reading = *static_cast<Reading*>(context);
  for (reading.read = 0; reading.read < reading.size; reading.read += 4096) {
    reading.sum += reading.bytes[reading.read];
  }
}

bool read_guarded(const FileMap& map, Reading& reading) {
  return read_catching_faults(map.data(), map.data() + map.size(), read_every_page, &reading);
}

// A mapped file cut shorter by someone else: the pages it no longer holds
// end the read that touches them, which says so, and the process goes on
// reading the pages that are left, released or not.
TEST(FileMap, ReadingPagesAFileNoLongerHoldsEndsTheReadNotTheProcess) {
  test::TempDir dir;
  const std::string path = dir.path() + "/users";
  test::write_file(path, std::string(16 * 4096, '\x01'));
  File file;
  ASSERT_TRUE(file.open(path, OpenMode::read_shared));
  FileMap map;
  ASSERT_TRUE(map.map(file, 16 * 4096));

  Reading whole{map.data(), map.size()};
  EXPECT_TRUE(read_guarded(map, whole));
  EXPECT_EQ(whole.sum, 16u);

  map.release(4096 + 100, 3 * 4096);
  ASSERT_EQ(truncate(path.c_str(), 6 * 4096), 0);
  Reading cut{map.data(), map.size()};
  EXPECT_FALSE(read_guarded(map, cut));
  EXPECT_EQ(cut.read, 6u * 4096) << "the read went on past the file's new end";
  EXPECT_EQ(cut.sum, 6u);

  // The signal mask is as it was: a second fault is caught the same way.
  Reading again{map.data(), map.size()};
  EXPECT_FALSE(read_guarded(map, again));
  Reading left{map.data(), 6 * 4096};
  EXPECT_TRUE(read_guarded(map, left));
  EXPECT_EQ(left.sum, 6u);
}

TEST(FileMap, AnEmptyOrClosedFileIsNotMapped) {
  test::TempDir dir;
  const std::string path = dir.path() + "/empty";
  test::write_file(path, "");
  File file;
  FileMap map;
  EXPECT_FALSE(map.map(file, 4096));
  ASSERT_TRUE(file.open(path, OpenMode::read_shared));
  EXPECT_FALSE(map.map(file, 0));
  EXPECT_EQ(map.data(), nullptr);
}

}  // namespace
}  // namespace zam::platform
