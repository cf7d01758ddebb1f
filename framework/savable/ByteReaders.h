#pragma once
// Value readers over the bytes of a save file. All readers of one read pass share one BinaryReader,
// so each Read continues where the previous one, of whatever type, stopped. No reader ever fails or
// looks past the end of the bytes: a value for which too few bytes remain reads as its empty value
// (0, or the empty string) and consumes nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

namespace Template::Scripts::Savable {

// A read position over borrowed bytes.
class BinaryReader {
 public:
  explicit BinaryReader(std::span<const std::uint8_t> bytes) : _bytes(bytes) {}

  std::size_t Remaining() const { return _bytes.size() - _position; }
  std::size_t Position() const { return _position; }
  // The next n bytes (n <= Remaining()), consumed.
  std::span<const std::uint8_t> Take(std::size_t n) {
    auto out = _bytes.subspan(_position, n);
    _position += n;
    return out;
  }

 private:
  std::span<const std::uint8_t> _bytes;
  std::size_t _position = 0;
};

template <typename T>
class IByteReader {
 public:
  virtual ~IByteReader() = default;
  virtual T Read() = 0;
  virtual bool IsAbleToRead() const = 0;
};

// Fixed-width little-endian numbers; float and double as their IEEE 754 bit patterns.
template <typename T>
class LittleEndianReader final : public IByteReader<T> {
  static_assert(std::is_arithmetic_v<T>);

 public:
  explicit LittleEndianReader(BinaryReader& reader) : _reader(reader) {}

  bool IsAbleToRead() const override { return _reader.Remaining() >= sizeof(T); }

  T Read() override {
    if (!IsAbleToRead()) return T{};
    auto bytes = _reader.Take(sizeof(T));
    using Bits = std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                    std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
    Bits bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<Bits>(bytes[i]) << (8 * i);
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
  }

 private:
  BinaryReader& _reader;
};

using UShortReader = LittleEndianReader<std::uint16_t>;
using IntReader = LittleEndianReader<std::int32_t>;
using UIntReader = LittleEndianReader<std::uint32_t>;
using LongReader = LittleEndianReader<std::int64_t>;
using ULongReader = LittleEndianReader<std::uint64_t>;
using FloatReader = LittleEndianReader<float>;
using DoubleReader = LittleEndianReader<double>;

// A 7-bit length prefix (the number of UTF-8 bytes), then the bytes; invalid UTF-8 decodes to U+FFFD.
//
// A damaged prefix -- one that runs off the end of the data, is longer than five bytes, states more
// than 2^31 - 1, or promises more bytes than remain -- does not fail the read: the string is then
// every byte that remains after the prefix, and reading stops at the end of the data (later items
// read as their empty values). Keeping the remaining bytes loses the least of a cut-off file.
class StringReader final : public IByteReader<std::string> {
 public:
  explicit StringReader(BinaryReader& reader) : _reader(reader) {}

  bool IsAbleToRead() const override { return _reader.Remaining() >= 1; }
  std::string Read() override;

 private:
  BinaryReader& _reader;
};

}  // namespace Template::Scripts::Savable
