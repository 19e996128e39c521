// The steps of a SafeWriter that each system does its own way.  Which steps
// are taken, and in which order, is decided by SafeWriter itself
// (safe_writer.cpp), the same on every system; a test substitutes these
// steps to see what a crash at any point would leave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/private/write_route.h"
#include "platform/files/safe_writer.h"

namespace zam::platform {

// Each step that fails sets error to "path: reason".
class WriterSystem {
 public:
  WriterSystem() = default;
  virtual ~WriterSystem() = default;
  WriterSystem(const WriterSystem&) = delete;
  WriterSystem& operator=(const WriterSystem&) = delete;

  // Looks at what target (links resolved) names and fills in target_exists,
  // special and links.  False when it cannot be written at all: a directory,
  // a read-only file, a folder that cannot be opened.
  virtual bool examine(const std::string& target, ReplaceFacts& facts, std::string& error) = 0;

  // The replace route.
  // Makes the new file beside the target and fills in replacement_made,
  // identity_kept and attributes_kept.  False when none could be made.
  virtual bool make_replacement(ReplaceFacts& facts, std::string& error) = 0;
  // Removes the new file, leaving nothing of it.
  virtual void discard_replacement() = 0;
  // Writes to the replacement, or on the direct route to the FIFO or device.
  virtual bool write(const void* buffer, std::size_t size, std::string& error) = 0;
  // After the last write, written bytes in all: gives the replacement the
  // target's set-id bits, capabilities and, when asked, times, which a write
  // would drop or move.
  virtual bool finish_replacement(std::uint64_t written, std::string& error) = 0;
  // Puts the replacement in the place of the target, by a rename that a
  // reader sees whole or not at all.
  virtual bool put_in_place(std::string& error) = 0;

  // The in-place route.
  // Opens the target itself, once it is sure that what a rewrite drops (set-id
  // bits, capabilities, times) can be put back, so that a refused rewrite
  // has changed nothing.
  virtual bool open_in_place(std::string& error) = 0;
  // Secures the space for text, the new contents, before any old byte is
  // touched.  False, the old contents whole, when it cannot be had.
  virtual bool reserve(std::string_view text, std::string& error) = 0;
  // Makes text the file's whole contents, over the old bytes.
  virtual bool overwrite(std::string_view text, std::string& error) = 0;
  // Puts back what the rewrite dropped: set-id bits, capabilities, times.
  virtual bool finish_rewrite(std::string& error) = 0;

  // The direct route: opens the FIFO or the device.
  virtual bool open_direct(std::string& error) = 0;

  // Every route: the file's bytes to the disk, and after a rename the
  // directory's.  A directory that cannot be synced is not a failed write:
  // the new text is in place whatever the sync says.
  virtual bool sync_file(std::string& error) = 0;
  virtual void sync_directory() = 0;
  // Closes the file written.
  virtual bool close(std::string& error) = 0;

  // Closes everything; a replacement not yet in place is removed.
  virtual void abort() = 0;

  // After a commit that took another way than the one chosen at open(),
  // "path: what it did", for the user; else empty.
  virtual std::string notice() const {
    return {};
  }
};

// This system's part, for one open() of a SafeWriter.
std::unique_ptr<WriterSystem> make_writer_system(const SafeWriterOptions& options);

// Test seam: SafeWriters opened from now on use what make returns instead of
// this system's part; an empty function goes back to the system's.
using WriterSystemMaker = std::function<std::unique_ptr<WriterSystem>(const SafeWriterOptions&)>;
void set_writer_system_maker(WriterSystemMaker make);

}  // namespace zam::platform
