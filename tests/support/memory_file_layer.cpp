/*
 * Keeps files in memory as a running state and a durable state, and draws from the gap between
 * them what a crash could leave. A writer made through the maker hook turns its steps into inode
 * calls on the layer: writes change the current bytes and queue an operation, syncs move the queue
 * into the durable copy, and renames wait in a list of their own until their directory is synced.
 * Inodes are indexes into one vector, shared by both name maps.
 */
#include "memory_file_layer.h"

#include <cerrno>
#include <mutex>
#include <utility>

#include "platform/files/private/writer_system.h"
#include "platform/files/system_error_text.h"

namespace zam::test {
namespace {

using platform::ReplaceFacts;

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Growing first matters because replace() throws when the offset lies past the end, which also
// happens when a crash outcome drops an earlier write. Writing 3 bytes at offset 5 into 4 bytes
// grows them to 8, leaves byte 4 zero and fills 5 to 7.
void apply(std::string& bytes, std::size_t offset, const std::string& written) {
  if (bytes.size() < offset + written.size()) {
    bytes.resize(offset + written.size(), '\0');
  }
  bytes.replace(offset, written.size(), written);
}

// One SafeWriter's steps, on the layer's files.
class MemoryWriter final : public platform::WriterSystem {
 public:
  explicit MemoryWriter(MemoryFileLayer& layer) : layer_(layer) {}

  bool examine(const std::string& target, ReplaceFacts& facts, std::string&) override {
    target_ = target;
    target_inode_ = layer_.inode_at(target);
    facts.target_exists = target_inode_ >= 0;
    facts.links = facts.target_exists ? static_cast<unsigned>(layer_.links_of(target_inode_)) : 1;
    return true;
  }
  bool make_replacement(ReplaceFacts& facts, std::string&) override {
    inode_ = layer_.new_inode();
    facts.replacement_made = true;
    return true;
  }
  void discard_replacement() override {
    // On the in-place route inode_ is the target itself, and discarding it would empty the user's
    // file. Resetting inode_ afterwards makes a second call do nothing.
    if (inode_ >= 0 && inode_ != target_inode_) {
      layer_.discard(inode_);
    }
    inode_ = -1;
  }
  bool write(const void* buffer, std::size_t size, std::string&) override {
    // written_ carries the offset from call to call, so two 4096-byte chunks land at 0 and 4096.
    // The log names the target even while the bytes go to its replacement.
    layer_.write(inode_, written_, std::string(static_cast<const char*>(buffer), size), target_);
    written_ += size;
    return true;
  }
  bool finish_replacement(std::uint64_t, std::string&) override {
    return true;
  }
  bool put_in_place(std::string&) override {
    layer_.rename_in(inode_, target_);
    placed_ = true;
    return true;
  }
  bool open_in_place(std::string&) override {
    inode_ = target_inode_;
    return true;
  }
  bool reserve(std::string_view, std::string&) override {
    return true;
  }
  bool overwrite(std::string_view text, std::string&) override {
    // The write and the truncation are queued separately, so a crash can keep one without the
    // other. Rewriting 10 bytes with 4 leaves 10 until the truncation cuts the tail.
    layer_.write(inode_, 0, std::string(text), target_);
    layer_.truncate(inode_, text.size(), target_);
    return true;
  }
  bool finish_rewrite(std::string&) override {
    return true;
  }
  bool open_direct(std::string& error) override {
    error = platform::system_error_text(target_, ENOTSUP);
    return false;
  }
  bool sync_file(std::string&) override {
    layer_.sync(inode_, target_);
    return true;
  }
  void sync_directory() override {
    layer_.sync_directory(directory_of(target_));
  }
  bool close(std::string&) override {
    return true;
  }
  void abort() override {
    // After the rename the target's name leads to inode_, so discarding it then would empty the
    // file just saved.
    if (!placed_) {
      discard_replacement();
    }
    inode_ = -1;
  }

 private:
  MemoryFileLayer& layer_;
  std::string target_;
  int target_inode_ = -1;
  int inode_ = -1;
  std::size_t written_ = 0;
  bool placed_ = false;
};

}  // namespace

MemoryFileLayer::MemoryFileLayer() {
  // The hook captures this and each writer holds a reference to the layer, so the layer must
  // outlive the writers it made.
  platform::set_writer_system_maker(
      [this](const platform::SafeWriterOptions&) -> std::unique_ptr<platform::WriterSystem> {
        return std::make_unique<MemoryWriter>(*this);
      });
}

MemoryFileLayer::~MemoryFileLayer() {
  platform::set_writer_system_maker(nullptr);
}

void MemoryFileLayer::put(const std::string& path, const std::string& bytes) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  const int inode = new_inode();
  inodes_[static_cast<std::size_t>(inode)].durable = bytes;
  inodes_[static_cast<std::size_t>(inode)].current = bytes;
  names_[path] = inode;
  durable_names_[path] = inode;
}

void MemoryFileLayer::link(const std::string& existing_path, const std::string& new_path) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  // Both names lead to one inode, so links_of() counts them together and a write through either
  // shows under both. at() throws when existing_path is unknown.
  names_[new_path] = names_.at(existing_path);
  durable_names_[new_path] = durable_names_.at(existing_path);
}

std::optional<std::string> MemoryFileLayer::read(const std::string& path) const {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  const int inode = inode_at(path);
  if (inode < 0) {
    return std::nullopt;
  }
  return inodes_[static_cast<std::size_t>(inode)].current;
}

void MemoryFileLayer::simulate_crashes(CrashCheck check, int samples, unsigned seed) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  check_ = std::move(check);
  samples_ = samples;
  random_.seed(seed);
}

void MemoryFileLayer::crash_now(const std::string& moment) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  crash(moment);
}

int MemoryFileLayer::inode_at(const std::string& path) const {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  const auto found = names_.find(path);
  return found == names_.end() ? -1 : found->second;
}

int MemoryFileLayer::links_of(int inode) const {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  int links = 0;
  for (const auto& [path, named] : names_) {
    links += named == inode ? 1 : 0;
  }
  return links;
}

// Entries are never erased, so an inode number stays valid for the layer's life; discard() resets
// its entry in place for the same reason. Adding one may move the vector, which invalidates
// references to InodeState.
int MemoryFileLayer::new_inode() {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  inodes_.emplace_back();
  return static_cast<int>(inodes_.size()) - 1;
}

void MemoryFileLayer::write(int inode,
                            std::size_t offset,
                            const std::string& bytes,
                            const std::string& path) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  InodeState& state = inodes_[static_cast<std::size_t>(inode)];
  apply(state.current, offset, bytes);
  state.pending.push_back(Op{false, offset, bytes});
  operations_.push_back("write " + path + " " + std::to_string(bytes.size()) + " at " +
                        std::to_string(offset));
}

void MemoryFileLayer::truncate(int inode, std::size_t size, const std::string& path) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  InodeState& state = inodes_[static_cast<std::size_t>(inode)];
  state.current.resize(size, '\0');
  state.pending.push_back(Op{true, size, ""});
  operations_.push_back("truncate " + path + " to " + std::to_string(size));
}

void MemoryFileLayer::sync(int inode, const std::string& path) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  operations_.push_back("sync " + path);
  crash("before " + operations_.back());
  // Taken only after the first crash() because the check runs inside it and, the mutex being
  // recursive, may call put() and move the vector.
  InodeState& state = inodes_[static_cast<std::size_t>(inode)];
  state.durable = state.current;
  state.pending.clear();
  crash("after " + operations_.back());
}

void MemoryFileLayer::rename_in(int inode, const std::string& path) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  // The inode that path named before stays in inodes_, since durable_names_ may still lead to it
  // and a crash can bring the old file back.
  names_[path] = inode;
  pending_names_.push_back(NameOp{path, inode});
  operations_.push_back("rename " + path);
}

void MemoryFileLayer::sync_directory(const std::string& path) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  operations_.push_back("sync directory " + path);
  crash("before " + operations_.back());
  // Replayed in order, so the last of several renames to one path wins. Renames in other
  // directories stay pending.
  for (const NameOp& op : pending_names_) {
    if (directory_of(op.path) == path) {
      durable_names_[op.path] = op.inode;
    }
  }
  std::erase_if(pending_names_, [&](const NameOp& op) { return directory_of(op.path) == path; });
  crash("after " + operations_.back());
}

void MemoryFileLayer::discard(int inode) {
  const std::lock_guard<std::recursive_mutex> hold(mutex_);
  InodeState& state = inodes_[static_cast<std::size_t>(inode)];
  state = InodeState{};
}

MemoryFileLayer::Files MemoryFileLayer::outcome(std::mt19937& random) const {
  // The journal keeps renames in order: some first part of them survives.
  std::map<std::string, int> names = durable_names_;
  // With 2 renames pending this gives 0, 1 or 2, so a later rename never survives without the
  // earlier ones.
  const std::size_t kept_renames = random() % (pending_names_.size() + 1);
  for (std::size_t i = 0; i < kept_renames; ++i) {
    names[pending_names_[i].path] = pending_names_[i].inode;
  }
  Files files;
  for (const auto& [path, inode] : names) {
    const InodeState& state = inodes_[static_cast<std::size_t>(inode)];
    std::string bytes = state.durable;
    for (const Op& op : state.pending) {
      const unsigned fate = random() % 3;  // kept, dropped, garbled
      if (fate == 1) {
        continue;
      }
      // A truncation has no bytes to garble, so fates 0 and 2 both apply it. With "old" durable, a
      // dropped write of "new!" and a kept truncation to 4 give "old" and a zero byte.
      if (op.truncate) {
        bytes.resize(op.offset, '\0');
        continue;
      }
      std::string written = op.bytes;
      if (fate == 2) {
        for (char& c : written) {
          c = static_cast<char>(random());
        }
      }
      apply(bytes, op.offset, written);
    }
    files[path] = std::move(bytes);
  }
  return files;
}

void MemoryFileLayer::crash(const std::string& moment) {
  // Without a check nothing is counted and no random number is drawn. Otherwise the count rises
  // once per moment, whatever the number of samples.
  if (!check_) {
    return;
  }
  ++crash_points_;
  for (int i = 0; i < samples_; ++i) {
    check_(outcome(random_), moment);
  }
}

}  // namespace zam::test
