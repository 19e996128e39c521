// One visit that changes every setting through its own key and saves.
#include <gtest/gtest.h>

#include <string>

#include "editor_harness.h"

namespace zam::editor {
namespace {

using testing::EditorTest;
using testing::Keys;
using testing::Screen;

using FullVisitTest = EditorTest;

TEST_F(FullVisitTest, EverySettingChangedAndSaved) {
  const Keys visit{
      "1",
      "45\r",
      "2",
      "a\r",
      "3",
      "Zed's Place\r",
      "4",
      "c:\\gt\\new.txt\r",
      "5",
      "c:\\gt\\new.ans\r",
      // Colours: F1 1->2, F5 0->1, F10 3->4.
      "6",
      key::f1,
      key::f(5),
      key::f10,
      key::esc,
      "7",
      key::down,
      key::enter,
      "8",
      "9",
      "A",
      "sz\r",
      "B",
      testing::repeat(key::down, 4),
      key::enter,
      "S",
  };
  EXPECT_EQ(run(visit), 0);

  // The main screen just before S shows every new value.
  const Screen& before_save = screens().at_keys.at(visit.codes.size() - 1);
  struct Shown {
    int col;
    int row;
    std::string text;
  };
  const Shown shown[] = {
      {33, 5, "45 "},
      {67, 5, "a"},
      {33, 7, "Zed's Place"},
      {33, 9, "C:\\GT\\NEW.TXT"},
      {33, 11, "C:\\GT\\NEW.ANS"},
      {55, 13, "18.00\xE1 +     "},
      {50, 15, "N"},
      {64, 17, "7"},
      {41, 19, "sz  "},
      {32, 21, "  Ascending By User's First Call "},
  };
  for (const Shown& s : shown) {
    EXPECT_EQ(before_save.text(s.col, s.row, static_cast<int>(s.text.size())), s.text)
        << s.col << "," << s.row;
  }

  // The record, byte by byte.  The texts lie over the defaults, so bytes
  // behind a shorter new text keep what the default left there.
  std::string expected(177, '\0');
  expected[0] = 45;
  expected[2] = 'a';
  expected.replace(3, 11, "Zed's Place");
  expected.replace(40, 13, "C:\\GT\\NEW.TXT");
  expected.replace(81, 13, "C:\\GT\\NEW.ANS");
  expected[122] = 'N';
  expected[123] = '7';
  expected[124] = '2';
  expected[125] = '5';
  expected.replace(126, 4, std::string("sz\0E", 4));
  const int colours[] = {2, 14, 4, 15, 1, 9, 0, 0, 7, 4};
  for (int i = 0; i < 10; ++i) {
    expected[157 + 2 * static_cast<std::size_t>(i)] = static_cast<char>(colours[i]);
  }
  const std::optional<std::string> stored = stored_record();
  ASSERT_TRUE(stored);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>((*stored)[i])),
              static_cast<int>(static_cast<unsigned char>(expected[i])))
        << "record byte " << i;
  }
}

}  // namespace
}  // namespace zam::editor
