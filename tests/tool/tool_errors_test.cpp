// Exit statuses, refusals and damaged files: nothing is written when the
// tool says no.

#include <algorithm>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace tooltest {
namespace {

// Every test here starts from a registry holding one station and one car, both with id 0, the car
// numbered А1. The tests hand a bad command to expectRefused, which runs it between two readings
// of stations.bas and cars.bas; those are the two tables it compares, so a refusal aimed at
// another table needs its own check.
class Refusals : public ToolTest {
 protected:
  // The base SetUp comes first because it makes the folder that makeRegistry fills.
  void SetUp() override {
    ToolTest::SetUp();
    makeRegistry();
    ASSERT_EQ(run({"append", path("stations.bas"), "station=Северная", "sid=0"}).status, 0);
    ASSERT_EQ(run({"append", path("cars.bas"), "model=Волга", "number=А1", "owner=Иванов"}).status, 0);
  }
  // The command fails with `status`, says why on stderr, and no table changes.
  void expectRefused(const std::vector<std::string>& args, int status, const std::string& inMessage = "") {
    // Whole files are read before the run, so a changed header or an added record shows as surely
    // as a changed value.
    const std::string stations = read("stations.bas"), cars = read("cars.bas");
    const Result r = run(args);
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_FALSE(r.err.empty());
    EXPECT_TRUE(r.out.empty()) << r.out;
    // With no expected text given, any message on stderr will do.
    if (!inMessage.empty()) {
      EXPECT_NE(r.err.find(inMessage), std::string::npos) << r.err;
    }
    EXPECT_EQ(read("stations.bas"), stations);
    EXPECT_EQ(read("cars.bas"), cars);
  }
};

TEST_F(Refusals, AValueWindows1251CannotHold) {
  // é, a Greek alpha, an emoji, U+FFFD (how 0x98 shows, not a character of the page).
  for (const std::string v : {"caf\xC3\xA9", "\xCE\xB1", "\xF0\x9F\x9A\x97", "\xEF\xBF\xBD"}) {
    // The message must repeat the value itself, in UTF-8. A condition holding such a value is
    // refused too, with status 2, and does not pass as a search that matches no record.
    expectRefused({"append", path("cars.bas"), "model=" + v, "number=Б2"}, 2, v);
    expectRefused({"update", path("cars.bas"), "--where", "number=А1", "owner=" + v}, 2, v);
    expectRefused({"update", path("cars.bas"), "--where", "owner=" + v, "owner=Петров"}, 2, v);
    expectRefused({"remove", path("cars.bas"), "--where", "owner=" + v}, 2, v);
    expectRefused({"select", path("cars.bas"), "owner", v}, 2, v);
  }
}

TEST_F(Refusals, InvalidUtf8) {
  // C0 AF is an overlong form, which UTF-8 forbids; D0 in the next line opens a two-byte character
  // that never ends.
  expectRefused({"append", path("cars.bas"), "model=\xC0\xAF"}, 2);
  expectRefused({"append", path("cars.bas"), "model=\xD0"}, 2);
}

// The limit counts bytes after conversion, not UTF-8 bytes, of which this value has 102. One byte
// too many is refused, not cut off, and the message names the limit of 50.
TEST_F(Refusals, AValueLongerThanItsField) {
  std::string fiftyOne;
  for (int i = 0; i < 51; ++i) fiftyOne += "Ж";  // 51 bytes in Windows-1251
  expectRefused({"append", path("cars.bas"), "model=" + fiftyOne}, 2, "50");
  expectRefused({"update", path("cars.bas"), "--where", "number=А1", "owner=" + fiftyOne}, 2, "50");
}

TEST_F(Refusals, ANumberFieldTakesOnly0To65535) {
  // Besides the values just outside the range, this covers texts a lenient parser would take: " 1"
  // and "1e3" would both read as 1, and an empty text might pass for 0.
  for (const char* v : {"-1", "65536", "abc", "", "1e3", " 1", "100000"}) {
    expectRefused({"append", path("stations.bas"), "station=Южная", std::string("sid=") + v}, 2, "sid");
    expectRefused({"update", path("stations.bas"), "--where", "id=0", std::string("sid=") + v}, 2, "sid");
  }
  // The upper bound itself is accepted. The new station gets id 1, right after the one from SetUp,
  // so the refused attempts above used up no id.
  const Result r = run({"append", path("stations.bas"), "station=Южная", "sid=65535"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(run({"select", path("stations.bas"), "sid", "65535"}).out, "id,station,sid\r\n1,Южная,65535\r\n");
}

TEST_F(Refusals, UnknownFieldsAndTheKey) {
  // An unknown name would read as "Empty" in every row: remove would take all.
  expectRefused({"remove", path("cars.bas"), "--where", "colour=Empty"}, 2, "colour");
  // Field names are matched by case: the key is "id", and "ID" is as unknown as "colour".
  expectRefused({"remove", path("cars.bas"), "--where", "ID=0"}, 2, "ID");
  expectRefused({"append", path("cars.bas"), "colour=red"}, 2, "colour");
  expectRefused({"update", path("cars.bas"), "--where", "colour=red", "owner=x"}, 2, "colour");
  expectRefused({"select", path("cars.bas"), "colour", "Empty"}, 2, "colour");
  // The key can be searched by but not set, neither for a new record nor for an existing one.
  expectRefused({"append", path("cars.bas"), "id=5", "number=Б2"}, 2, "key");
  expectRefused({"update", path("cars.bas"), "--where", "number=А1", "id=5"}, 2, "key");
  expectRefused({"append", path("cars.bas"), "number=Б2", "number=Б3"}, 2, "twice");
}

TEST_F(Refusals, UsageErrors) {
  const std::string cars = path("cars.bas");
  // The file named in these commands exists and is sound, so status 2 can come only from the
  // arguments. The first case runs the tool with no arguments at all, and "numberА1" is a
  // condition without its equals sign.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate", cars},
      {"--bogus"},
      {"info"},
      {"info", cars, "extra"},
      {"info", cars, "--containing"},
      {"dump", cars, "--format", "xml"},
      {"dump", cars, "--format"},
      {"dump", cars, "--where", "id=0"},
      {"select", cars, "model"},
      {"select", cars, "model", "Волга", "--format", "csv", "--format", "json"},
      {"append", cars},
      {"append", cars, "model"},
      {"append", cars, "--where", "id=0", "model=x"},
      {"update", cars, "owner=x"},
      {"update", cars, "--where", "number=А1"},
      {"update", cars, "--where", "numberА1", "owner=x"},
      {"remove", cars},
      {"remove", cars, "--where", "id=0", "extra"},
      {"create-registry"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    expectRefused(args, 2);
  }
}

TEST_F(Refusals, HelpGoesToStdoutWithStatus0) {
  const Result r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  // The space after the verb matters: without it "create" would also be found in the line for
  // "create-registry".
  for (const char* verb :
       {"info", "dump", "select", "create", "create-registry", "append", "update", "remove"}) {
    EXPECT_NE(r.out.find(std::string("carbook-tool ") + verb + " "), std::string::npos) << verb;
  }
  // Help is also given after a verb and its operand.
  EXPECT_EQ(run({"dump", path("cars.bas"), "-h"}).status, 0);
}

TEST_F(Refusals, OperandsMayBeginWithADashAfterDoubleDash) {
  // The new car gets id 1. Its owner, never given, reads as "Empty", and its cid and did as 0. In
  // the select below, "--7" stands alone as an operand and would look like an option without the
  // "--" before it.
  ASSERT_EQ(run({"append", path("cars.bas"), "--", "number=--7", "model=-x"}).status, 0);
  EXPECT_EQ(run({"select", path("cars.bas"), "--", "number", "--7"}).out,
            "id,model,number,owner,cid,did\r\n1,-x,--7,Empty,0,0\r\n");
}

// A file that is no table: every verb that reads one says so with status 1,
// names the file, and leaves it as it was.
struct Damaged {
  // Serves as the test's name and in failure messages, so it must differ from case to case; the
  // value "missing" also switches off writing the file.
  const char* what;
  std::string bytes;  // for "missing" no file is written
};

// Built on ToolTest rather than Refusals, so t.bas is the only table in the folder.
// WithParamInterface adds the parameter alone, as ToolTest is already a test fixture.
class DamagedHeader : public ToolTest, public testing::WithParamInterface<Damaged> {};

TEST_P(DamagedHeader, GivesStatus1AndWritesNothing) {
  const std::string file = path("t.bas");
  // The conversion to std::string makes this compare text; two const char pointers would be
  // compared by address.
  const bool missing = std::string(GetParam().what) == "missing";
  if (!missing) write("t.bas", GetParam().bytes);
  // Each command is well formed, so status 1 speaks of the file and not of the usage.
  const std::vector<std::vector<std::string>> verbs = {
      {"info", file},
      {"dump", file},
      {"select", file, "id", "0"},
      {"append", file, "district=x"},
      {"update", file, "--where", "id=0", "district=x"},
      {"remove", file, "--where", "id=0"},
  };
  // The verbs run in turn on the same file, so each must leave the damage untouched for the next
  // one to meet it.
  for (const auto& args : verbs) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 1) << GetParam().what << ": " << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // For the missing file this shows that no verb, append included, creates the table.
    EXPECT_EQ(exists("t.bas"), !missing);
    if (!missing) {
      EXPECT_EQ(read("t.bas"), GetParam().bytes) << GetParam().what << ": " << args[0];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedHeader,
    testing::Values(Damaged{"missing", ""}, Damaged{"empty", ""}, Damaged{"one byte", "A"},
                    Damaged{"wrong magic",
                            hex("42 41 02 00 00 00 00 02 02 69 64 00 32 08 64 69 73 74 72 69 63 74")},
                    Damaged{"cut in a name", hex("41 42 02 00 00 00 00 02 02 69 64 00 32 08 64 69 73")},
                    Damaged{"cut in a width", hex("41 42 02 00 00 00 00")},
                    Damaged{"magic only", hex("41 42")}),
    [](const testing::TestParamInfo<Damaged>& param) {
      // GoogleTest allows only letters, digits and underscores in these names, so "one byte"
      // becomes "one_byte".
      std::string name = param.param.what;
      for (char& c : name) c = (c == ' ') ? '_' : c;
      return name;
    });

// path("") is the test's own folder. It exists, so the fault lies in what the operand is: status
// 1, not a usage error.
TEST_F(Refusals, AFolderIsNoTable) {
  const Result r = run({"info", path("")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("folder"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace tooltest
