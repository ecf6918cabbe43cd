// create-registry and create: the bytes of new tables.

#include <string>

#include "tool_fixture.h"

namespace tooltest {
namespace {

struct CheckValue {
  const char* file;
  const char* bytes;
  std::size_t size;
};

// The registry's four new, empty tables, byte for byte.
const CheckValue kCheckValues[] = {
    {"districts.bas", "41 42 02 00 00 00 00 02 02 69 64 00 32 08 64 69 73 74 72 69 63 74", 22},
    {"models.bas", "41 42 02 00 00 00 00 02 02 69 64 00 32 05 6d 6f 64 65 6c", 19},
    {"stations.bas", "41 42 03 00 00 00 00 02 02 69 64 00 32 07 73 74 61 74 69 6f 6e 00 02 03 73 69 64", 27},
    {"cars.bas",
     "41 42 06 00 00 00 00 02 02 69 64 00 32 05 6d 6f 64 65 6c 00 32 06 6e 75 6d 62 65 72 00 32 05 6f 77 6e "
     "65 "
     "72 00 02 03 63 69 64 00 02 03 64 69 64",
     48},
};

using CreateRegistry = ToolTest;

TEST_F(CreateRegistry, MakesTheFourCheckValueFiles) {
  makeRegistry();
  for (const CheckValue& c : kCheckValues) {
    const std::string bytes = read(c.file);
    EXPECT_EQ(bytes.size(), c.size) << c.file;
    EXPECT_EQ(bytes, hex(c.bytes)) << c.file;
  }
}

TEST_F(CreateRegistry, RefusesToEmptyAnExistingTable) {
  makeRegistry();
  ASSERT_EQ(run({"append", path("models.bas"), "model=Volga"}).status, 0);
  const std::string before = read("models.bas");
  const Result r = run({"create-registry", path("")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
  EXPECT_EQ(read("models.bas"), before);
}

TEST_F(CreateRegistry, MissingFolderIsAFailureAndCreatesNothing) {
  const Result r = run({"create-registry", path("datas")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(path("datas")), std::string::npos) << r.err;
  EXPECT_FALSE(exists("datas"));
}

using Create = ToolTest;

// The same header as the registry's, written from the field definitions.
TEST_F(Create, WritesTheHeaderOfTheGivenFields) {
  for (const CheckValue& c : kCheckValues) {
    std::vector<std::string> args = {"create", path(c.file)};
    const std::string name = c.file;
    if (name == "districts.bas") args.insert(args.end(), {"id:2:key", "district:50"});
    if (name == "models.bas") args.insert(args.end(), {"id:2:key", "model:50"});
    if (name == "stations.bas") args.insert(args.end(), {"id:2:key", "station:50", "sid:2"});
    if (name == "cars.bas")
      args.insert(args.end(), {"id:2:key", "model:50", "number:50", "owner:50", "cid:2", "did:2"});
    const Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read(c.file), hex(c.bytes)) << c.file;
  }
}

TEST_F(Create, KeyElsewhereAndCyrillicNames) {
  const Result r = run({"create", path("t.bas"), "имя:50", "n:2:key"});
  ASSERT_EQ(r.status, 0) << r.err;
  // count 2, key index 1, counter 0; "имя" in Windows-1251 is e8 ec ff.
  EXPECT_EQ(read("t.bas"), hex("41 42 02 01 00 00  00 32 03 e8 ec ff  00 02 01 6e"));
  const Result info = run({"info", path("t.bas")});
  EXPECT_NE(info.out.find("fields: имя:50 n:2:key\nkey index: 1\n"), std::string::npos) << info.out;
}

TEST_F(Create, EmptiesAnExistingTable) {
  makeRegistry();
  ASSERT_EQ(run({"append", path("models.bas"), "model=Volga"}).status, 0);
  ASSERT_EQ(run({"create", path("models.bas"), "id:2:key", "model:50"}).status, 0);
  EXPECT_EQ(read("models.bas"), hex(kCheckValues[1].bytes));
}

TEST_F(Create, InAMissingFolderFails) {
  const Result r = run({"create", path("nowhere/t.bas"), "id:2:key"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nowhere/t.bas"), std::string::npos) << r.err;
}

class CreateRefuses : public ToolTest, public testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(CreateRefuses, BadFieldSpecsWithUsageStatusAndNoFile) {
  std::vector<std::string> args = {"create", path("t.bas")};
  args.insert(args.end(), GetParam().begin(), GetParam().end());
  const Result r = run(args);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_FALSE(r.err.empty());
  EXPECT_FALSE(exists("t.bas"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreateRefuses,
    testing::Values(std::vector<std::string>{}, std::vector<std::string>{"id"},
                    std::vector<std::string>{"id:"}, std::vector<std::string>{"id:0"},
                    std::vector<std::string>{"id:x"}, std::vector<std::string>{"id:65536"},
                    std::vector<std::string>{"id:-2"}, std::vector<std::string>{"id:2:primary"},
                    std::vector<std::string>{"id:2:key", "n:2:key"},
                    std::vector<std::string>{"id:2", "id:50"}, std::vector<std::string>{"caf\xC3\xA9:50"},
                    std::vector<std::string>{std::string(256, 'n') + ":50"}));

}  // namespace
}  // namespace tooltest
