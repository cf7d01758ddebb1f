#include "framework/savable/SaveFile.h"

#include "framework/savable/ByteReaders.h"
#include "framework/savable/SavableAPIUtils.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace Template::Scripts::Savable {

namespace {

// Length of the well-formed UTF-8 sequence starting at s[i]; 0 when it is ill-formed, with `bad` set
// to the length of its maximal ill-formed subpart (at least 1).
std::size_t WellFormedAt(std::string_view s, std::size_t i, std::size_t& bad) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = at(i);
  if (lead < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) lo = 0xA0;  // no overlong forms
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) lo = 0x90;  // no overlong forms
    if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    bad = 1;
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    const bool inRange = i + k < s.size() && at(i + k) >= (k == 1 ? lo : 0x80) && at(i + k) <= (k == 1 ? hi : 0xBF);
    if (!inRange) {
      bad = k;
      return 0;
    }
  }
  return need + 1;
}

template <typename T>
constexpr std::size_t ValueSize() {
  if constexpr (std::is_same_v<T, std::string>) return 0;
  else return sizeof(T);
}

std::uint32_t StringLength(const std::string& s) {
  if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::invalid_argument("save file: a string is longer than 2^31 - 1 bytes");
  return static_cast<std::uint32_t>(s.size());
}

std::size_t PrefixSize(std::uint32_t length) {
  std::size_t n = 1;
  while (length >= 0x80) {
    length >>= 7;
    ++n;
  }
  return n;
}

class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : _out(out) {}

  template <typename T>
  void Number(T value) {
    using Bits = std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                    std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
    Bits bits;
    std::memcpy(&bits, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T); ++i) _out[_pos++] = static_cast<std::uint8_t>(bits >> (8 * i));
  }

  void String(const std::string& s) {
    auto length = static_cast<std::uint32_t>(s.size());
    do {
      std::uint8_t b = length & 0x7F;
      length >>= 7;
      if (length != 0) b |= 0x80;
      _out[_pos++] = b;
    } while (length != 0);
    if (!s.empty()) std::memcpy(_out.data() + _pos, s.data(), s.size());
    _pos += s.size();
  }

 private:
  std::vector<std::uint8_t>& _out;
  std::size_t _pos = 0;
};

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t bad = 0;
    const std::size_t n = WellFormedAt(text, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    std::size_t bad = 0;
    const std::size_t n = WellFormedAt(text, i, bad);
    if (n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out.append("\xEF\xBF\xBD");
      i += bad;
    }
  }
  return out;
}

std::size_t PaddedFileSize(std::size_t sectionBytes) {
  std::size_t size = 256;
  while (size < sectionBytes) {
    if (size > std::numeric_limits<std::size_t>::max() / 2) throw std::length_error("save file: too large");
    size *= 2;
  }
  return size;
}

void AppendLengthPrefix(std::vector<std::uint8_t>& out, std::uint32_t length) {
  do {
    std::uint8_t b = length & 0x7F;
    length >>= 7;
    if (length != 0) b |= 0x80;
    out.push_back(b);
  } while (length != 0);
}

namespace {

// Counts the reads for which the data had run out (each reads as its empty value).
template <typename T>
class CountingReader final : public IByteReader<T> {
 public:
  CountingReader(IByteReader<T>& inner, std::size_t& missing) : _inner(inner), _missing(missing) {}
  bool IsAbleToRead() const override { return _inner.IsAbleToRead(); }
  T Read() override {
    if (!_inner.IsAbleToRead()) ++_missing;
    return _inner.Read();
  }

 private:
  IByteReader<T>& _inner;
  std::size_t& _missing;
};

}  // namespace

std::size_t ReadSaveFile(std::span<const std::uint8_t> bytes, DataSource& dataSource) {
  BinaryReader binary(bytes);
  UShortReader rawUShorts(binary);
  IntReader rawInts(binary);
  UIntReader rawUInts(binary);
  LongReader rawLongs(binary);
  ULongReader rawULongs(binary);
  FloatReader rawFloats(binary);
  DoubleReader rawDoubles(binary);
  StringReader rawStrings(binary);
  std::size_t missing = 0;
  CountingReader<std::uint16_t> ushorts(rawUShorts, missing);
  CountingReader<std::int32_t> ints(rawInts, missing);
  CountingReader<std::uint32_t> uints(rawUInts, missing);
  CountingReader<std::int64_t> longs(rawLongs, missing);
  CountingReader<std::uint64_t> ulongs(rawULongs, missing);
  CountingReader<float> floats(rawFloats, missing);
  CountingReader<double> doubles(rawDoubles, missing);
  CountingReader<std::string> strings(rawStrings, missing);

  // The arrays are sized from the bytes that remain, not from the count alone: each value takes at
  // least `valueBytes`, so entries past what the rest of the file could hold are data that ran out.
  // They are left out, their value and id counted as missing, and a short file claiming 65,535
  // entries costs no more than its own size.
  const auto section = [&](auto& valueReader, std::uint16_t& count, SavableArray<std::uint16_t>& ids,
                           auto& values, std::size_t valueBytes) {
    const std::uint16_t claimed = ushorts.Read();
    count = static_cast<std::uint16_t>(std::min<std::size_t>(claimed, binary.Remaining() / valueBytes));
    missing += 2 * static_cast<std::size_t>(claimed - count);
    values = SavableAPIUtils::Create(count, valueReader);
    ids = SavableAPIUtils::Create(count, ushorts);
  };
  section(ints, dataSource.CountInts, dataSource.IntIds, dataSource.Ints, 4);
  section(uints, dataSource.CountUInts, dataSource.UIntIds, dataSource.UInts, 4);
  section(longs, dataSource.CountLong, dataSource.LongIds, dataSource.Longs, 8);
  section(ulongs, dataSource.CountULong, dataSource.ULongIds, dataSource.ULongs, 8);
  section(floats, dataSource.CountFloat, dataSource.FloatIds, dataSource.Floats, 4);
  section(doubles, dataSource.CountDouble, dataSource.DoubleIds, dataSource.Doubles, 8);
  section(strings, dataSource.CountString, dataSource.StringIds, dataSource.Strings, 1);  // its length byte
  return bytes.empty() ? 0 : missing;  // no bytes at all: no file, nothing missing
}

std::vector<std::uint8_t> WriteSaveFile(const DataSource& dataSource) {
  // Strings go out as valid UTF-8; only the (rare) invalid ones are copied.
  std::vector<std::string> sanitized;
  std::vector<const std::string*> texts;

  // First pass: check the record and size the sections.
  std::size_t total = 0;
  ForEachSavableType([&]<typename T>() {
    using F = SavableField<T>;
    const std::size_t count = dataSource.*F::Count;
    const auto& ids = dataSource.*F::Ids;
    const auto& values = dataSource.*F::Values;
    if (count > 0 && (!ids || !values || ids->size() < count || values->size() < count))
      throw std::invalid_argument("save file: the " + std::string(F::Name) + " arrays are shorter than their count");
    total += 2 + 2 * count;
    if constexpr (std::is_same_v<T, std::string>) {
      texts.reserve(count);
      std::vector<std::size_t> invalid;
      for (std::size_t i = 0; i < count; ++i)
        if (!IsValidUtf8((*values)[i])) invalid.push_back(i);
      sanitized.reserve(invalid.size());  // no reallocation: `texts` points into it
      auto nextInvalid = invalid.begin();
      for (std::size_t i = 0; i < count; ++i) {
        if (nextInvalid != invalid.end() && *nextInvalid == i) {
          sanitized.push_back(SanitizeUtf8((*values)[i]));
          texts.push_back(&sanitized.back());
          ++nextInvalid;
        } else {
          texts.push_back(&(*values)[i]);
        }
        const std::uint32_t length = StringLength(*texts.back());
        total += PrefixSize(length) + length;
      }
    } else {
      total += ValueSize<T>() * count;
    }
  });

  std::vector<std::uint8_t> out(PaddedFileSize(total), 0);
  Writer w(out);
  ForEachSavableType([&]<typename T>() {
    using F = SavableField<T>;
    const std::uint16_t count = dataSource.*F::Count;
    w.Number(count);
    for (std::size_t i = 0; i < count; ++i) {
      if constexpr (std::is_same_v<T, std::string>) w.String(*texts[i]);
      else w.Number((*(dataSource.*F::Values))[i]);
    }
    for (std::size_t i = 0; i < count; ++i) w.Number((*(dataSource.*F::Ids))[i]);
  });
  return out;
}

}  // namespace Template::Scripts::Savable
