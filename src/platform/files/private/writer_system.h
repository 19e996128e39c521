// The part of a SafeWriter that each system does its own way.  The route is
// chosen by SafeWriter itself (safe_writer.cpp); this only carries it out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files/private/write_route.h"
#include "platform/files/safe_writer.h"

namespace zam::platform {

// Each call that fails sets error to "path: reason".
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
  // Makes the new file beside the target and fills in replacement_made,
  // identity_kept and attributes_kept.  False when none could be made.
  virtual bool make_replacement(ReplaceFacts& facts, std::string& error) = 0;
  // Removes the new file, leaving nothing of it.
  virtual void discard_replacement() = 0;
  // Opens a FIFO or a device for writing.
  virtual bool open_direct(std::string& error) = 0;
  // Opens the target itself, to be rewritten at commit_in_place.
  virtual bool open_in_place(std::string& error) = 0;

  // Writes to the replacement or the FIFO or device.
  virtual bool write(const void* buffer, std::size_t size, std::string& error) = 0;

  virtual bool commit_direct(std::string& error) = 0;
  // Puts text in the place of the target's old text.
  virtual bool commit_in_place(std::string_view text, std::string& error) = 0;
  // Puts the replacement, written bytes long, in the place of the target.
  virtual bool commit_replacement(std::uint64_t written, std::string& error) = 0;

  // Closes everything; a replacement not yet in place is removed.
  virtual void abort() = 0;
};

// This system's part, for one open() of a SafeWriter.
std::unique_ptr<WriterSystem> make_writer_system(const SafeWriterOptions& options);

}  // namespace zam::platform
