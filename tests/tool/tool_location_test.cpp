// A LOCATION that names a server: what the tool says when it cannot reach
// it never shows the password the URI carries, and nothing is written
// anywhere.

#include <filesystem>
#include <string>
#include <vector>

#include "tool_fixture.h"

namespace tooltest {
namespace {

namespace fs = std::filesystem;

using ServerLocation = ToolTest;

TEST_F(ServerLocation, AnUnreachableServerIsToldWithoutItsPassword) {
  ASSERT_EQ(run({"demo", path("d")}).status, 0);
  const std::string datas = path("d/datas");
  write("in.csv", "number,owner,model,station,district\nA1,Ли,Volvo,Вокзал,Центр\n");
  fs::create_directories(path("empty"));
  const auto before = tables("d/datas");
  // No server listens in a folder that does not exist.
  const std::string nowhere = path("no-server");
  for (const std::string& server :
       {"postgresql://carbook:s3cret@/carbook?host=" + nowhere,
        "postgres:///carbook?host=" + nowhere + "&password=s3cret",
        std::string("postgresql://carbook:s3cret@localhost:1/carbook?connect_timeout=2")}) {
    const std::vector<std::vector<std::string>> verbs = {
        {"create-registry", server},
        {"check", server},
        {"export", server},
        {"import", server, path("in.csv")},
        {"demo", server},
        {"copy", server, path("empty")},
        {"copy", datas, server},
    };
    for (const auto& args : verbs) {
      SCOPED_TRACE(testing::PrintToString(args));
      const Result r = run(args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err, "");
      EXPECT_EQ((r.out + r.err).find("s3cret"), std::string::npos) << r.err;
      EXPECT_TRUE(fs::is_empty(path("empty")));
      EXPECT_FALSE(exists("no-server"));
      EXPECT_EQ(tables("d/datas"), before);
    }
  }
}

}  // namespace
}  // namespace tooltest
