// A board too large to draw whole: the picture shows the bulletin's first
// screens, and its memory stays bounded whatever the board's size.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>

#include "board.h"
#include "bulletin/renditions/png_rendition.h"
#include "child_process.h"
#include "spawn.h"

namespace zam::test {
namespace {

// A PNG's height in pixels, from its header chunk; 0 when it is none.
unsigned png_height(const std::string& png) {
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0 || png.compare(12, 4, "IHDR") != 0) {
    return 0;
  }
  unsigned height = 0;
  for (int i = 20; i < 24; ++i) {
    height = height << 8 | static_cast<unsigned char>(png[static_cast<std::size_t>(i)]);
  }
  return height;
}

TEST(PngSizeFault, ABigBoardIsDrawnToItsFirstScreensInBoundedMemory) {
  if (!bulletin::png_supported()) {
    GTEST_SKIP() << "this build draws no pictures";
  }
  Board board;
  board.write_users(new_users(1, 20000));
  TempDir scratch;
  SpawnOptions options;
  options.stderr_path = scratch / "stderr";
  const std::string picture = board.out_dir() + "/NEW.PNG";
  const pid_t pid = start_program({board.program(), "-q", "--png", picture}, board.env(), options);
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  const std::string err = read_file(scratch / "stderr");
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 0) << err;
  EXPECT_EQ(err.find("cannot write"), std::string::npos) << err;
  // 16 pixels for each row of text.
  EXPECT_EQ(png_height(read_file(picture)), 16u * bulletin::png_max_rows);
  EXPECT_NE(read_file(board.ansi_bulletin()).find("USER 020000"), std::string::npos);
  if (!sanitizer_build()) {
    EXPECT_LT(usage.ru_maxrss, 200L * 1024) << "KiB at most";
  }
}

}  // namespace
}  // namespace zam::test
