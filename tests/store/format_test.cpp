// The bytes of the table file and the registry's four new, empty tables.

#include <gtest/gtest.h>

#include "fixture.h"
#include "registry/schema.h"
#include "store/byte_order.h"
#include "store/field_codec.h"
#include "store/header.h"

namespace storetest {
namespace {

using store::FieldDef;
using store::Table;

// Gives the tests that create real tables a fresh folder each. The byte order, codec and header
// tests below use plain TEST because they work on buffers in memory.
class FormatTest : public StoreTest {};

// Six bytes come before the fields: magic, field count at byte 2 and the id counter, high byte
// first, at bytes 4 and 5. Each field then takes a two-byte width, a one-byte name length and the
// name, so the header is 6 + 5 + 8 + 6 = 25 bytes and a record is 2 + 50 + 2 = 54.
TEST_F(FormatTest, ATableWithTwoRecordsByteForByte) {
  const std::string p = path("datas/t.bas");
  Table t(p);
  ASSERT_TRUE(t.create({{"id", 2, true}, {"owner", 50}, {"did", 2}}));
  EXPECT_EQ(toHex(read("datas/t.bas")),
            "41 42 03 00 00 00 00 02 02 69 64 00 32 05 6f 77 6e 65 72 00 02 03 64 69 64");
  EXPECT_EQ(t.dataOffset(), 25);
  EXPECT_EQ(t.recordWidth(), 54);

  // The rows give no id, so the store numbers them 0 and 1 and the counter ends at 2. Each append
  // goes through a new Table, so the second must pick up the counter from the file.
  ASSERT_TRUE(Table(p).append(row({{"owner", "first"}, {"did", "3"}})));
  ASSERT_TRUE(Table(p).append(row({{"owner", "\xC8\xE2\xE0\xED\xEE\xE2"}, {"did", "7"}})));  // Иванов
  const std::string bytes = read("datas/t.bas");
  // 25 header bytes plus two records of 54.
  ASSERT_EQ(bytes.size(), 133u);
  EXPECT_EQ(toHex(bytes.substr(4, 2)), "00 02");
  // The second record starts at 25 + 54 = 79. Its six text bytes are stored unconverted and 44
  // zeros fill the field to 50, while "7" becomes a two-byte number.
  EXPECT_EQ(bytes.substr(79), hex("00 01 C8 E2 E0 ED EE E2") + std::string(44, '\0') + hex("00 07"));
  EXPECT_EQ(Table(p).recordCount(), 2);
}

// The expected header is written as hex digits, and the schema is a function that the loop calls
// for each case.
struct CheckValue {
  const registry::TableSchema& (*schema)();
  const char* fileName;
  const char* bytes;
};

// The registry joins its folder and file names as the platform does.
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

TEST_F(FormatTest, NewRegistryTablesHoldTheirHeaderOnly) {
  const CheckValue cases[] = {
      {registry::districtsTable, "districts.bas",
       "41 42 02 00 00 00 00 02 02 69 64 00 32 08 64 69 73 74 72 69 63 74"},
      {registry::modelsTable, "models.bas", "41 42 02 00 00 00 00 02 02 69 64 00 32 05 6d 6f 64 65 6c"},
      {registry::stationsTable, "stations.bas",
       "41 42 03 00 00 00 00 02 02 69 64 00 32 07 73 74 61 74 69 6f 6e 00 02 03 73 69 64"},
      {registry::carsTable, "cars.bas",
       "41 42 06 00 00 00 00 02 02 69 64 00 32 05 6d 6f 64 65 6c 00 32 06 6e 75 6d 62 65 72 00 32 05 6f 77 "
       "6e "
       "65 72 00 02 03 63 69 64 00 02 03 64 69 64"},
  };
  for (const CheckValue& c : cases) {
    const registry::TableSchema& schema = c.schema();
    EXPECT_EQ(schema.fileName, c.fileName);
    EXPECT_EQ(schema.path(), std::string("datas") + kSeparator + c.fileName);
    const std::string p = schema.pathIn(path("datas"));
    // Only the join made by pathIn uses the platform's separator; the fixture's own part of the
    // path keeps its '/'.
    EXPECT_EQ(p, path("datas") + kSeparator + c.fileName);
    Table t(p);
    ASSERT_FALSE(t.exists());
    ASSERT_TRUE(t.create(schema.fields)) << c.fileName;
    // Passing the expected digits through hex and toHex gives both sides the same spacing.
    EXPECT_EQ(toHex(read(std::string("datas/") + c.fileName)), toHex(hex(c.bytes))) << c.fileName;
    EXPECT_EQ(Table(p).recordCount(), 0);
  }
  EXPECT_EQ(registry::carsTable().fields.size(), 6u);
  // Three numbers of 2 bytes and three texts of 50 make 156.
  EXPECT_EQ(Table(registry::carsTable().pathIn(path("datas"))).recordWidth(), 156);
}

// 300 is 1 * 256 + 44, hence 01 2c. Values with two different bytes would expose a swapped order,
// which 0 and 65535 cannot.
TEST(ByteOrder, SixteenBitsBigEndian) {
  const struct {
    std::uint16_t value;
    const char* bytes;
  } cases[] = {{0, "00 00"}, {7, "00 07"}, {300, "01 2c"}, {0x1234, "12 34"}, {65535, "ff ff"}};
  for (const auto& c : cases) {
    unsigned char b[2];
    store::encodeU16(c.value, b);
    EXPECT_EQ(toHex(std::string(reinterpret_cast<char*>(b), 2)), c.bytes);
    EXPECT_EQ(store::decodeU16(b), c.value);
  }
}

// Leading blanks and one sign are skipped, then digits count up to the first other character. Text
// without digits there is a valid 0, even "- 1", but a result outside 0 to 65535 is refused rather
// than wrapped.
TEST(FieldCodec, NumbersConvertLikeAtoi) {
  const struct {
    const char* text;
    bool ok;
    std::uint16_t value;
  } cases[] = {
      {"0", true, 0},
      {"7", true, 7},
      {"007", true, 7},
      {"300", true, 300},
      {"65535", true, 65535},
      {"  12", true, 12},
      {"\t\n+5", true, 5},
      {"12abc", true, 12},
      {"Empty", true, 0},
      {"", true, 0},
      {"-0", true, 0},
      {"abc12", true, 0},
      {"- 1", true, 0},
      {"-1", false, 0},
      {"65536", false, 0},
      {"70000", false, 0},
      {"99999999999999999999", false, 0},
      {"-65535", false, 0},
  };
  for (const auto& c : cases) {
    // No case expects 12345, so a parse that reports success without setting n is caught.
    std::uint16_t n = 12345;
    EXPECT_EQ(store::parseNumber(c.text, n), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(n, c.value) << c.text;
    }
  }
}

// Text ends at its first zero byte, so "a\0b" is stored and read back as "a". A value that fills
// the width has no terminator, and decoding must stop at the width.
TEST(FieldCodec, TextIsZeroFilledOrCut) {
  const struct {
    std::string value;
    int width;
    std::string stored;
    std::string readBack;
  } cases[] = {
      {"abc", 5, std::string("abc\0\0", 5), "abc"},
      {"abcde", 5, "abcde", "abcde"},
      {"abcdef", 5, "abcde", "abcde"},
      {"", 3, std::string(3, '\0'), ""},
      {std::string("a\0b", 3), 4, std::string("a\0\0\0", 4), "a"},
      {"x", 0, "", ""},
  };
  for (const auto& c : cases) {
    // One guard byte follows the field; with width 0 it is the whole buffer and must survive.
    std::string out(static_cast<std::size_t>(c.width) + 1, '#');
    store::encodeText(c.value, c.width, reinterpret_cast<unsigned char*>(&out[0]));
    EXPECT_EQ(out.substr(0, static_cast<std::size_t>(c.width)), c.stored);
    EXPECT_EQ(out.back(), '#') << "wrote past the width";
    EXPECT_EQ(store::decodeText(reinterpret_cast<const unsigned char*>(c.stored.data()), c.width),
              c.readBack);
  }
}

TEST(HeaderDecode, EveryLengthIsChecked) {
  const std::string whole = hex("41 42 02 00 00 05 00 02 02 69 64 00 32 05 6d 6f 64 65 6c");
  store::Header h;
  ASSERT_TRUE(store::Header::decode(reinterpret_cast<const unsigned char*>(whole.data()), whole.size(), h));
  EXPECT_EQ(h.fields.size(), 2u);
  EXPECT_EQ(h.idCounter, 5);
  EXPECT_EQ(h.length(), whole.size());
  EXPECT_EQ(h.encode(), whole);
  // Cut anywhere short of the last name's last byte: no header.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    store::Header cut;
    // The buffer still holds all 19 bytes, so a decoder that ignored the length n would succeed
    // here and fail the test.
    EXPECT_FALSE(store::Header::decode(reinterpret_cast<const unsigned char*>(whole.data()), n, cut)) << n;
  }
  const std::string noMagic = "AC" + whole.substr(2);
  EXPECT_FALSE(
      store::Header::decode(reinterpret_cast<const unsigned char*>(noMagic.data()), noMagic.size(), h));
}

// Name length and field count each have one byte, so 255 is their limit, and a width has two, so
// 65535 is. A zero width is allowed, an empty field list is not.
TEST(HeaderEncode, OnlyWhatTheFormatCanHold) {
  EXPECT_TRUE(store::Header::encodable({{"id", 2, true}}));
  EXPECT_TRUE(store::Header::encodable({{std::string(255, 'n'), 65535}, {"zero", 0}}));
  EXPECT_FALSE(store::Header::encodable({}));
  EXPECT_FALSE(store::Header::encodable({{std::string(256, 'n'), 2}}));
  EXPECT_FALSE(store::Header::encodable({{"w", 65536}}));
  EXPECT_FALSE(store::Header::encodable({{"w", -1}}));
  EXPECT_FALSE(store::Header::encodable(std::vector<FieldDef>(256, FieldDef("f", 2))));
  // All 255 fields share one name: encodable does not require names to be unique.
  EXPECT_TRUE(store::Header::encodable(std::vector<FieldDef>(255, FieldDef("f", 2))));
}

}  // namespace
}  // namespace storetest
