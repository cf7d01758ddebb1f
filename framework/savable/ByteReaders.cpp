#include "framework/savable/ByteReaders.h"

#include "framework/savable/SaveFile.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace Template::Scripts::Savable {

std::string StringReader::Read() {
  if (!IsAbleToRead()) return {};
  std::uint64_t length = 0;
  bool damaged = true;
  for (int i = 0; i < 5 && _reader.Remaining() > 0; ++i) {
    const std::uint8_t b = _reader.Take(1)[0];
    length |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
    if ((b & 0x80) == 0) {
      damaged = false;
      break;
    }
  }
  if (damaged || length > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
      length > _reader.Remaining())
    length = _reader.Remaining();
  auto bytes = _reader.Take(static_cast<std::size_t>(length));
  return SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace Template::Scripts::Savable
