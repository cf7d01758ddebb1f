#pragma once
// The save file, byte for byte. No signature, version or checksum; seven sections in the order int,
// uint, long, ulong, float, double, string, each
//     count (u16) | count values | count ids (u16)
// all little-endian; ints in two's complement, floats as IEEE 754 bit patterns, strings as a 7-bit
// length prefix (bits 0-6 per byte, lowest group first, bit 7 = another byte follows) and that many
// UTF-8 bytes. Then zero padding up to 256 * 2^k bytes, the smallest such size that holds the sections.
//
// Reading never fails and never reads past the end: see ByteReaders.h for what short or damaged data
// reads as. Bytes after the string section are ignored.
#include "framework/savable/DataSource.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Template::Scripts::Savable {

// Fills `dataSource` from the bytes of a save file: every count, id array and value array is replaced,
// each array exactly as long as its count. Returns how many values (counts, values and ids) the
// data ran out before, each read as 0 or the empty string: 0 for a whole file and for no bytes at
// all, more for a damaged one (a file cut short, or garbage whose counts run past its end). A count
// larger than the rest of the bytes could hold is cut to what they could: the entries beyond are
// left out and counted as missing (value and id each).
std::size_t ReadSaveFile(std::span<const std::uint8_t> bytes, DataSource& dataSource);

// The whole file for `dataSource`, padding included. Throws std::invalid_argument when an array is
// shorter than its count or a string is longer than 2^31 - 1 bytes. Invalid UTF-8 in a string is
// written as U+FFFD, so the file always holds valid UTF-8.
std::vector<std::uint8_t> WriteSaveFile(const DataSource& dataSource);

// 256 * 2^k for the smallest k with 256 * 2^k >= sectionBytes.
std::size_t PaddedFileSize(std::size_t sectionBytes);

// Appends the 7-bit length prefix of `length` (one to five bytes).
void AppendLengthPrefix(std::vector<std::uint8_t>& out, std::uint32_t length);

// Invalid UTF-8 (bad bytes, overlong forms, encoded surrogates, code points above U+10FFFF, cut-off
// sequences) replaced by U+FFFD, one per maximal invalid subsequence; valid text is returned as is.
std::string SanitizeUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);

}  // namespace Template::Scripts::Savable
