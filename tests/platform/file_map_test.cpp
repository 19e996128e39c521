#include "platform/files/file_map.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "child_process.h"

namespace zam::platform {
namespace {

constexpr std::uint64_t page = 4096;

// What a visit saw of a mapped file: one byte of each page, until it was
// stopped.
struct Reading {
  std::uint64_t size = 0;
  std::uint64_t read = 0;  // bytes read before the visit was stopped
  unsigned sum = 0;
  void operator()(const std::uint8_t* bytes) {
    for (read = 0; read < size; read += page) {
      sum += bytes[read];
    }
  }
};

struct MappedFile {
  test::TempDir dir;
  std::string path = dir.path() + "/users";
  File file;
  FileMap map;
  explicit MappedFile(std::uint64_t pages) {
    test::write_file(path, std::string(pages * page, '\x01'));
    EXPECT_TRUE(file.open(path, OpenMode::read_shared));
    EXPECT_TRUE(map.map(file, pages * page));
  }
};

// A mapped file cut shorter by someone else: the pages it no longer holds
// stop the visit that touches them, which says so, and the process goes on
// visiting the pages that are left, let go of or not.
TEST(FileMap, AVisitOfPagesTheFileNoLongerHoldsIsStoppedNotTheProcess) {
  MappedFile mapped(16);
  Reading whole{16 * page};
  EXPECT_TRUE(mapped.map.visit(0, 16 * page, whole));
  EXPECT_EQ(whole.sum, 16u);

  mapped.map.release(page + 100, 3 * page);
  ASSERT_EQ(truncate(mapped.path.c_str(), 6 * page), 0);
  Reading cut{16 * page};
  EXPECT_FALSE(mapped.map.visit(0, 16 * page, cut));
  EXPECT_EQ(cut.read, 6 * page) << "the visit went on past the file's new end";
  EXPECT_EQ(cut.sum, 6u);

  // The signal mask is as it was: a second fault is caught the same way.
  Reading again{10 * page};
  EXPECT_FALSE(mapped.map.visit(6 * page, 10 * page, again));
  EXPECT_EQ(again.read, 0u);
  Reading left{6 * page};
  EXPECT_TRUE(mapped.map.visit(0, 6 * page, left));
  EXPECT_EQ(left.sum, 6u);
}

// A visit that touches no missing page still fails when the file now ends
// before the bytes it was asked for: their last page may read as zeros.
TEST(FileMap, AVisitFailsWhenTheFileEndsBeforeItsBytesEvenWithoutAFault) {
  const struct {
    std::uint64_t cut_to;  // bytes the file is cut to
    std::uint64_t offset;
    std::uint64_t count;
    bool whole;
  } rows[] = {
      {    4 * page,    0, 4 * page,  true},
      {    4 * page, page, 3 * page,  true},
      {4 * page - 1,    0, 4 * page, false}, // the last byte is gone, its page is not
      {4 * page - 1,    0, 3 * page,  true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("cut to " + std::to_string(row.cut_to) + ", visiting " +
                 std::to_string(row.count) + " from " + std::to_string(row.offset));
    MappedFile mapped(4);
    ASSERT_EQ(truncate(mapped.path.c_str(), static_cast<off_t>(row.cut_to)), 0);
    unsigned first = 0;
    auto read_first = [&first](const std::uint8_t* bytes) { first = bytes[0]; };
    EXPECT_EQ(mapped.map.visit(row.offset, row.count, read_first), row.whole);
    EXPECT_EQ(first, 1u);
  }
}

TEST(FileMap, NothingOutsideTheMappedBytesIsVisited) {
  MappedFile mapped(2);
  const struct {
    std::uint64_t offset;
    std::uint64_t count;
  } outside[] = {
      {       0, 2 * page + 1},
      {2 * page,            1},
      {    page,    ~0ull - 1}, // offset + count wraps around
  };
  for (const auto& range : outside) {
    bool called = false;
    auto read = [&called](const std::uint8_t*) { called = true; };
    EXPECT_FALSE(mapped.map.visit(range.offset, range.count, read)) << range.offset;
    EXPECT_FALSE(called) << range.offset;
  }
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
  EXPECT_EQ(map.size(), 0u);
  auto read = [](const std::uint8_t*) { FAIL() << "an unmapped file was visited"; };
  EXPECT_FALSE(map.visit(0, 0, read));
}

}  // namespace
}  // namespace zam::platform
