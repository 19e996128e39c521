// An in-memory stand-in for the files under SafeWriter, for tests that must
// know what a power cut at any moment would leave, and for tests and fuzz
// targets that save often and should not wait on a disk.
//
// While a MemoryFileLayer exists, every SafeWriter opened takes its steps
// here instead of on the disk: the files it replaces or rewrites are the
// layer's, keyed by the resolved path (so the paths should lie in a real
// folder, which path resolution reads).  The layer records each write, sync
// and rename.  A write is durable once its file is synced; a rename once
// its directory is.  At every sync, before and after it takes effect, the
// layer simulates power cuts: of the writes not yet durable each is kept,
// dropped or garbled at random, and of the renames not yet durable only the
// first few, at random, survive.  It hands each outcome to the check the
// test gave it.
//
// Only the replace and in-place routes are modelled: every target is a
// regular file, a new file can always be made beside it, and it keeps the
// target's owner, mode and attributes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zam::test {

class MemoryFileLayer {
 public:
  // The files that a reboot finds: path and contents.
  using Files = std::map<std::string, std::string>;
  // Called with each simulated outcome; moment says where the power went.
  using CrashCheck = std::function<void(const Files& after_reboot, const std::string& moment)>;

  // Takes over the SafeWriters opened from now on.
  MemoryFileLayer();
  // Gives them back to the disk.
  ~MemoryFileLayer();
  MemoryFileLayer(const MemoryFileLayer&) = delete;
  MemoryFileLayer& operator=(const MemoryFileLayer&) = delete;

  // A file that is already on the disk, durable: bytes at path, and more
  // names for it (hard links).
  void put(const std::string& path, const std::string& bytes);
  void link(const std::string& existing_path, const std::string& new_path);
  // What a reader sees at path now, while the machine runs; nullopt when
  // nothing is there.
  std::optional<std::string> read(const std::string& path) const;

  // From now on, samples outcomes at every sync are given to check, drawn
  // with a generator seeded with seed.  No check: no simulation.
  void simulate_crashes(CrashCheck check, int samples, unsigned seed);
  // The same, at once, for a moment that is no sync (after a commit).
  void crash_now(const std::string& moment);
  // How many moments have been simulated.
  int crash_points() const {
    return crash_points_;
  }
  // Every operation, one line each ("write /x/NEW.TXT 4096 at 0", "sync
  // /x/NEW.TXT", "rename /x/NEW.TXT", "sync directory /x"), to print when a
  // check fails.
  const std::vector<std::string>& operations() const {
    return operations_;
  }

  // For the layer's WriterSystem.
  int inode_at(const std::string& path) const;  // -1 when none
  int links_of(int inode) const;
  int new_inode();
  void write(int inode, std::size_t offset, const std::string& bytes, const std::string& path);
  void truncate(int inode, std::size_t size, const std::string& path);
  void sync(int inode, const std::string& path);
  void rename_in(int inode, const std::string& path);
  void sync_directory(const std::string& path);
  void discard(int inode);

 private:
  Files outcome(std::mt19937& random) const;
  void crash(const std::string& moment);

  struct Op {
    bool truncate = false;
    std::size_t offset = 0;  // a write's, or a truncation's size
    std::string bytes;
  };
  struct InodeState {
    std::string durable;
    std::string current;
    std::vector<Op> pending;
  };
  struct NameOp {
    std::string path;
    int inode = -1;
  };
  std::vector<InodeState> inodes_;
  std::map<std::string, int> names_;          // as a reader sees them now
  std::map<std::string, int> durable_names_;  // as the disk holds them
  std::vector<NameOp> pending_names_;
  std::vector<std::string> operations_;
  CrashCheck check_;
  int samples_ = 0;
  std::mt19937 random_;
  int crash_points_ = 0;
  // The run writes its two bulletins on two threads at once.
  mutable std::recursive_mutex mutex_;
};

}  // namespace zam::test
