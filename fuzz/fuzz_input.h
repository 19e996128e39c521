// Takes typed values off the front of a fuzz input; past its end every value
// is zero and every text empty, so a target never reads outside the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zam::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t left() const {
    return size_ - pos_;
  }

  std::uint8_t u8() {
    return pos_ < size_ ? data_[pos_++] : 0;
  }
  std::uint16_t u16() {
    std::uint16_t low = u8();
    return static_cast<std::uint16_t>(low | (u8() << 8));
  }
  std::int16_t i16() {
    return static_cast<std::int16_t>(u16());
  }
  bool flag() {
    return (u8() & 1) != 0;
  }

  // Up to max_size bytes: a length byte (scaled to max_size) and that many bytes.
  std::string text(std::size_t max_size) {
    std::size_t want = max_size == 0 ? 0 : u8() % (max_size + 1);
    return bytes(want);
  }
  // Exactly n bytes, or fewer at the end of the input.
  std::string bytes(std::size_t n) {
    if (n > left()) {
      n = left();
    }
    std::string out(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return out;
  }
  std::string rest() {
    return bytes(left());
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
};

}  // namespace zam::fuzz
