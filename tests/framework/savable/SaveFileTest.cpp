// The save file byte for byte, its round trip, and what short or damaged files read as.
#include "SavableTestSupport.h"
#include "framework/savable/SaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace savable_test;

namespace {

DataSource Read(const Bytes& bytes) {
  DataSource d;
  ReadSaveFile(bytes, d);
  return d;
}

// A file whose first six sections are empty and whose string section is `strings` (count included).
Bytes StringsOnly(const Bytes& strings) { return Concat(Bytes(12, 0), strings); }

DataSource OneString(std::uint16_t id, std::string s) {
  DataSource d;
  Add<std::string>(d, id, std::move(s));
  return d;
}

}  // namespace

TEST(SaveFileWriter, EmptyRecordIs256ZeroBytes) {
  EXPECT_EQ(WriteSaveFile(DataSource{}), Bytes(256, 0));
  DataSource withEmptyArrays = Read({});
  EXPECT_EQ(WriteSaveFile(withEmptyArrays), Bytes(256, 0));
}

TEST(SaveFileWriter, IntAndStringExample) {
  DataSource d;
  Add<std::int32_t>(d, 7, -1);
  Add<std::string>(d, 2, "abc");
  Bytes expected = Hex({0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x01, 0x00, 0x03, 0x61, 0x62, 0x63, 0x02, 0x00});
  ASSERT_EQ(expected.size(), 26u);
  expected.resize(256, 0);
  EXPECT_EQ(WriteSaveFile(d), expected);
}

TEST(SaveFileWriter, EveryNumberTypeInItsSectionAndEncoding) {
  DataSource d;
  Add<std::uint32_t>(d, 1, 0x01020304u);
  Add<std::int64_t>(d, 2, -2);
  Add<std::uint64_t>(d, 3, 0x0102030405060708ull);
  Add<float>(d, 4, 0.5f);
  Add<double>(d, 5, 0.5);
  const Bytes expected = Hex({
      0x00, 0x00,                                                  // int: none
      0x01, 0x00, 0x04, 0x03, 0x02, 0x01, 0x01, 0x00,              // uint
      0x01, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // long -2 ...
      0x02, 0x00,                                                  // ... its id
      0x01, 0x00, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x03, 0x00,  // ulong
      0x01, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x04, 0x00,                          // float 0.5
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, 0x05, 0x00,  // double 0.5
      0x00, 0x00,                                                              // string: none
  });
  const Bytes file = WriteSaveFile(d);
  ASSERT_EQ(file.size(), 256u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
  EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(expected.size()), file.end()),
            Bytes(256 - expected.size(), 0));
}

TEST(SaveFileWriter, LengthPrefixSevenBitsAtATime) {
  struct Case {
    std::uint32_t length;
    Bytes prefix;
  };
  const Case cases[] = {
      {0, Hex({0x00})},
      {1, Hex({0x01})},
      {127, Hex({0x7F})},
      {128, Hex({0x80, 0x01})},
      {200, Hex({0xC8, 0x01})},
      {16383, Hex({0xFF, 0x7F})},
      {16384, Hex({0x80, 0x80, 0x01})},
      {1u << 28, Hex({0x80, 0x80, 0x80, 0x80, 0x01})},
      {0x7FFFFFFFu, Hex({0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Bytes out;
    AppendLengthPrefix(out, c.length);
    EXPECT_EQ(out, c.prefix);
    if (c.length > 20000) continue;
    // In a file: after six empty sections and the string count.
    const Bytes file = WriteSaveFile(OneString(9, std::string(c.length, 'x')));
    EXPECT_EQ(Bytes(file.begin() + 14, file.begin() + 14 + static_cast<std::ptrdiff_t>(c.prefix.size())), c.prefix);
  }
  // The prefix counts UTF-8 bytes, not characters.
  const Bytes file = WriteSaveFile(OneString(1, "\xC3\xA9"));  // "é": one character, two bytes
  EXPECT_EQ(file[14], 0x02);
}

TEST(SaveFileWriter, PadsToTheSmallest256TimesPowerOfTwo) {
  // One string with a two-byte prefix: sections total 12 + 2 + (2 + L) + 2 bytes.
  struct Case {
    std::size_t stringBytes, sections, fileSize;
  };
  const Case cases[] = {{238, 256, 256}, {239, 257, 512}, {494, 512, 512}, {495, 513, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sections);
    ASSERT_EQ(18 + c.stringBytes, c.sections);
    const DataSource d = OneString(0xBEEF, std::string(c.stringBytes, 'q'));
    const Bytes file = WriteSaveFile(d);
    ASSERT_EQ(file.size(), c.fileSize);
    EXPECT_EQ(file[c.sections - 2], 0xEF);  // the last id ends the sections
    EXPECT_EQ(file[c.sections - 1], 0xBE);
    EXPECT_EQ(Bytes(file.begin() + static_cast<std::ptrdiff_t>(c.sections), file.end()),
              Bytes(c.fileSize - c.sections, 0));
    ExpectSameRecord(Read(file), d);
  }
  EXPECT_EQ(PaddedFileSize(0), 256u);
  EXPECT_EQ(PaddedFileSize(1025), 2048u);
}

TEST(SaveFileRoundTrip, EveryTypeWithExtremeValuesAndOrder) {
  DataSource d;
  Add<std::int32_t>(d, 65535, std::numeric_limits<std::int32_t>::min());
  Add<std::int32_t>(d, 0, std::numeric_limits<std::int32_t>::max());
  Add<std::int32_t>(d, 7, 0);
  Add<std::int32_t>(d, 7, 5);  // a duplicate id survives as written
  Add<std::uint32_t>(d, 3, std::numeric_limits<std::uint32_t>::max());
  Add<std::int64_t>(d, 3, std::numeric_limits<std::int64_t>::min());
  Add<std::int64_t>(d, 4, 638400000000000000LL);
  Add<std::uint64_t>(d, 3, std::numeric_limits<std::uint64_t>::max());
  std::uint32_t nanBits = 0x7FC01234u;  // a NaN with a payload
  float nan;
  std::memcpy(&nan, &nanBits, 4);
  for (float f : {nan, -0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(), 0.1f})
    Add<float>(d, static_cast<std::uint16_t>(d.CountFloat + 10), f);
  for (double v : {-0.0, std::numeric_limits<double>::quiet_NaN(), 1e308, std::numeric_limits<double>::denorm_min()})
    Add<double>(d, static_cast<std::uint16_t>(d.CountDouble + 20), v);
  for (std::string s : {std::string(), std::string("abc"), std::string("h\xC3\xA9llo \xF0\x9F\x9A\x81"),
                        std::string("nul\0inside", 10), std::string(300, 'z')})
    Add<std::string>(d, static_cast<std::uint16_t>(d.CountString * 3), s);

  const Bytes file = WriteSaveFile(d);
  EXPECT_EQ(file.size(), 512u);
  const DataSource back = Read(file);
  ExpectWellFormed(back);
  ExpectSameRecord(back, d);
  EXPECT_EQ(WriteSaveFile(back), file);
}

TEST(SaveFileReader, TooShortFilesReadAsEmpty) {
  for (const Bytes& bytes : {Bytes{}, Hex({0x05})}) {
    const DataSource d = Read(bytes);
    ExpectWellFormed(d);
    ExpectSameRecord(d, DataSource{});
  }
}

TEST(SaveFileReader, FileCutInsideTheInts) {
  DataSource full;
  Add<std::int32_t>(full, 1, 10);
  Add<std::int32_t>(full, 2, 20);
  Add<std::int32_t>(full, 3, 30);
  Add<std::string>(full, 4, "later");
  const Bytes file = WriteSaveFile(full);

  struct Case {
    std::size_t keep;
    std::vector<std::int32_t> ints;
    std::vector<std::uint16_t> ids;
  };
  // The count is cut to the ints the remaining bytes could hold; the entries kept whose data then
  // runs out read as 0.
  const Case cases[] = {
      // Cut between the second and third int: two ints kept, their ids read as 0.
      {10, {10, 20}, {0, 0}},
      // Cut two bytes into the third int: two kept, and the first id takes those two bytes (1E 00).
      {12, {10, 20}, {30, 0}},
      // Cut one byte into the first int: no int fits.
      {3, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep);
    const DataSource d = Read(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(c.keep)));
    ExpectWellFormed(d);
    EXPECT_EQ(*d.Ints, c.ints);
    EXPECT_EQ(*d.IntIds, c.ids);
    EXPECT_EQ(d.CountUInts + d.CountLong + d.CountULong + d.CountFloat + d.CountDouble + d.CountString, 0);
  }
}

// Counts that claim more than the file can hold (garbage, or a file cut short) cost no more than
// the file's own size: each section is cut to what the remaining bytes could hold, and every entry
// left out counts as two missing values.
TEST(SaveFileReader, CountsPastTheDataAreSizedFromTheRemainingBytes) {
  Bytes file(256, 0xFF);  // every count 65,535: 131,070 values claimed by the first section alone
  DataSource d;
  const std::size_t missing = ReadSaveFile(file, d);
  ExpectWellFormed(d);
  EXPECT_EQ(d.CountInts, 254 / 4) << "the ints the 254 bytes after the count could hold";
  EXPECT_EQ(d.CountUInts + d.CountLong + d.CountULong + d.CountFloat + d.CountDouble + d.CountString, 0);
  EXPECT_GE(missing, 2u * (65535 - 254 / 4)) << "the entries left out are reported as missing";
  std::size_t held = 0;
  ForEachSavableType([&]<typename T>() { held += d.*SavableField<T>::Count; });
  EXPECT_LE(held, file.size());
}

TEST(SaveFileReader, DamagedStringPrefixTakesTheRestOfTheData) {
  struct Case {
    const char* what;
    Bytes strings;  // the string section
    std::vector<std::string> values;
    std::vector<std::uint16_t> ids;
  };
  const Case cases[] = {
      {"promises 10, 3 remain", Hex({0x02, 0x00, 0x0A, 'a', 'b', 'c'}), {"abc", ""}, {0, 0}},
      {"cut inside the prefix", Hex({0x01, 0x00, 0x80}), {""}, {0}},
      {"prefix longer than five bytes", Hex({0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'x', 'y'}), {"xy"}, {0}},
      {"prefix above 2^31 - 1", Hex({0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'k'}), {"k"}, {0}},
      {"exact length is not damaged", Hex({0x01, 0x00, 0x02, 'o', 'k', 0x09, 0x00}), {"ok"}, {9}},
      {"no byte for the second string", Hex({0x02, 0x00, 0x01, 'a'}), {"a", ""}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DataSource d = Read(StringsOnly(c.strings));
    ExpectWellFormed(d);
    EXPECT_EQ(*d.Strings, c.values);
    EXPECT_EQ(*d.StringIds, c.ids);
  }
}

TEST(SaveFileReader, InvalidUtf8ReadsAsReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string raw, decoded;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a\xFF" "b", "a" + fffd + "b"},
      {"\xC3", fffd},                                   // cut-off sequence
      {"\xE2\x82", fffd},                               // cut-off three-byte sequence: one replacement
      {"\xC0\xAF", fffd + fffd},                        // overlong form
      {"\xED\xA0\x80", fffd + fffd + fffd},             // an encoded surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xF0\x9F\x9A\x81", "\xF0\x9F\x9A\x81"},         // valid four-byte sequence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decoded);
    EXPECT_EQ(SanitizeUtf8(c.raw), c.decoded);
    Bytes section = Hex({0x01, 0x00});
    AppendLengthPrefix(section, static_cast<std::uint32_t>(c.raw.size()));
    section.insert(section.end(), c.raw.begin(), c.raw.end());
    section.insert(section.end(), {0x01, 0x00});
    const DataSource d = Read(StringsOnly(section));
    ASSERT_EQ(d.CountString, 1);
    EXPECT_EQ((*d.Strings)[0], c.decoded);
    EXPECT_EQ((*d.StringIds)[0], 1);
    // The writer never puts invalid UTF-8 into a file.
    EXPECT_EQ(*Read(WriteSaveFile(OneString(1, c.raw))).Strings, std::vector<std::string>{c.decoded});
  }
}

TEST(SaveFileReader, IgnoresBytesAfterTheStringSection) {
  DataSource d;
  Add<std::int32_t>(d, 1, 42);
  Bytes file = WriteSaveFile(d);
  for (auto& b : std::span(file).subspan(20)) b = 0xAB;
  ExpectSameRecord(Read(file), d);
}

TEST(SaveFileWriter, RefusesARecordWhoseArraysAreShorterThanTheirCount) {
  DataSource d;
  Add<std::int32_t>(d, 1, 42);
  d.CountInts = 2;
  EXPECT_THROW(WriteSaveFile(d), std::invalid_argument);
}
