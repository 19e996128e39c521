// The power goes at any moment of a run's or a save's writes, in the manner
// of SQLite's crash tests: the file layer records every write, sync and
// rename, and at every sync it works out what a reboot could find, the
// writes not yet synced kept, dropped or garbled, the renames not yet made
// durable lost or kept.  Every bulletin is then the old one or the new one,
// whole, and the program file holds settings that load; once a commit has
// said that a file is saved, the new one.  (A bulletin rewritten in place
// has no such promise: see the README.)
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board.h"
#include "bulletin/bulletin_files.h"
#include "config/trailer.h"
#include "memory_file_layer.h"

namespace zam::test {
namespace {

// Outcomes drawn at each moment.
constexpr int samples_per_moment = 40;

// Some 200 KB, so that a bulletin takes several writes.
std::string bulletin_text(const std::string& what) {
  std::string text;
  for (int row = 0; text.size() < 200000; ++row) {
    text += what + " row " + std::to_string(row) + "\r\n";
  }
  return text;
}

struct Expected {
  std::string path;
  std::string old_bytes;
  std::string new_bytes;
  bool committed = false;
  bool program = false;
};

TEST(PowerCut, EveryFileIsOldOrNewWholeAndTheSettingsLoad) {
  Board board;
  MemoryFileLayer layer;
  Expected files[] = {
      {board.ascii_bulletin(), bulletin_text("yesterday's ASCII"), bulletin_text("today's ASCII")},
      {board.ansi_bulletin(), bulletin_text("yesterday's ANSI"), bulletin_text("today's ANSI")},
      {board.program(), read_file(board.program()), ""},
  };
  files[2].program = true;
  config::ConfigRecord record = *config::find_record(files[2].old_bytes);
  record.include_days = 77;
  files[2].new_bytes = config::build_saved_image(files[2].old_bytes, record);
  for (const Expected& file : files) {
    layer.put(file.path, file.old_bytes);
  }

  std::random_device seed_source;
  const unsigned seed = seed_source();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  bool failed = false;
  layer.simulate_crashes(
      [&](const MemoryFileLayer::Files& after, const std::string& moment) {
        for (const Expected& file : files) {
          const auto found = after.find(file.path);
          const std::string bytes = found == after.end() ? "(none)" : found->second;
          const bool whole =
              bytes == file.new_bytes || (!file.committed && bytes == file.old_bytes);
          const bool loads = !file.program || config::find_record(bytes).has_value();
          if (!failed && (!whole || !loads)) {
            failed = true;
            std::string operations;
            for (const std::string& op : layer.operations()) {
              operations += "  " + op + "\n";
            }
            ADD_FAILURE() << file.path << (whole ? "" : " is neither whole old nor whole new")
                          << (loads ? "" : ", and its settings do not load") << " (" << bytes.size()
                          << " bytes) after a power cut " << moment << ", the operations being:\n"
                          << operations;
          }
        }
      },
      samples_per_moment, seed);

  // The run's two bulletins, then a save of the settings.
  for (int b = 0; b < 2; ++b) {
    bulletin::BulletinFile bulletin(
        b == 0 ? bulletin::BulletinKind::ascii : bulletin::BulletinKind::ansi, "C:\\OUT\\NEW",
        files[b].path);
    ASSERT_TRUE(bulletin.open()) << bulletin.failure_message();
    bulletin.write_bytes(files[b].new_bytes);
    ASSERT_TRUE(bulletin.commit()) << bulletin.failure_message();
    files[b].committed = true;
    layer.crash_now("after the commit of " + files[b].path);
  }
  const config::SaveResult saved = config::write_stored_configuration(board.program(), record);
  ASSERT_TRUE(saved.saved) << saved.reason;
  files[2].committed = true;
  layer.crash_now("after the save of the settings");

  for (const Expected& file : files) {
    EXPECT_EQ(layer.read(file.path), file.new_bytes) << file.path;
  }
  EXPECT_GE(layer.crash_points(), 9);
}

}  // namespace
}  // namespace zam::test
