// glibc's iconv, which knows code page 437 on its own, as the judge of the
// UTF-8 rendition: every byte, and every golden bulletin.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>

#include "bulletin/renditions/utf8_rendition.h"
#include "golden_boards.h"

namespace zam::bulletin {
namespace {

std::string iconv_utf8(const std::string& cp437) {
  const iconv_t converter = iconv_open("UTF-8", "CP437");
  // iconv_open reports failure as the value -1 cast to its handle type, not as a null pointer.
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no CP437";
    return "";
  }
  std::string in = cp437;
  // A character takes at most 4 bytes in UTF-8, so a single call has room enough; one byte of
  // input gets 20.
  std::string out(cp437.size() * 4 + 16, '\0');
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  const std::size_t result = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  EXPECT_NE(result, static_cast<std::size_t>(-1)) << "iconv: errno " << errno;
  iconv_close(converter);
  // iconv has lowered out_left by what it wrote, so the rest is unused room: byte 0xB3 becomes 3
  // bytes, 17 of the 20 remain, and the string shrinks to 3.
  out.resize(out.size() - out_left);
  return out;
}

TEST(Utf8RenditionAgainstIconv, EveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    // Built by count, so that byte 0 too is a string of length one.
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(utf8_rendition(one), iconv_utf8(one)) << "byte " << byte;
  }
}

TEST(Utf8RenditionAgainstIconv, EveryGoldenBulletin) {
  for (const test::GoldenBoard& board : test::golden_boards()) {
    const std::string bulletin = test::golden_ansi(board);
    EXPECT_EQ(utf8_rendition(bulletin), iconv_utf8(bulletin)) << board.name;
  }
}

}  // namespace
}  // namespace zam::bulletin
