// The registry verbs on a real server: a folder copied to a server and back
// comes out byte for byte as it was, the demo and an import on a server
// write what they write in a folder, and what would mix or lose records is
// refused there as in a folder.

#include <filesystem>
#include <string>

#include "support/test_server.h"
#include "tool_fixture.h"

namespace tooltest {
namespace {

namespace fs = std::filesystem;

class OnAServer : public ToolTest {
 protected:
  // A new database of the run's server with the registry's schema in it.
  std::string registryDatabase() const {
    const std::string uri = fixture::freshDatabase();
    ok({"create-registry", uri});
    return uri;
  }
  // A copy of the registry at `from` in the new folder `dir`.
  void copyTo(const std::string& from, const std::string& dir) const {
    fs::create_directories(path(dir));
    ok({"copy", from, path(dir)});
  }
};

TEST_F(OnAServer, AFolderCopiedToAServerAndBackHasTheSameTablesByteForByte) {
  ok({"demo", path("demo")});
  workedRegistry("worked");
  for (const std::string source : {"demo/datas", "worked"}) {
    SCOPED_TRACE(source);
    const std::string server = registryDatabase();
    ok({"copy", path(source), server});
    const Result checked = run({"check", server});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out, "");
    EXPECT_EQ(run({"export", server}).out, run({"export", path(source)}).out);
    copyTo(server, "back from " + source);
    EXPECT_EQ(tableDifference("back from " + source, source), "");
    EXPECT_EQ(tables("back from " + source).size(), 4u);
  }
}

TEST_F(OnAServer, TheDemoAndAnImportWriteWhatTheyWriteInAFolder) {
  ok({"demo", path("demo")});
  const std::string server = registryDatabase();
  ok({"demo", server});
  copyTo(server, "demo from the server");
  EXPECT_EQ(tableDifference("demo from the server", "demo/datas"), "");

  write("in.csv",
        "number,owner,model,station,district\n"
        "Н1,Ким,Volvo,ул. Арбат,Центральный\nН2,Ли,Новая,Новая,Новый\nН3,Ли,Volvo,Новая,Центральный\n");
  ok({"import", server, path("in.csv")});
  ok({"import", path("demo/datas"), path("in.csv")});
  copyTo(server, "imported on the server");
  EXPECT_EQ(tableDifference("imported on the server", "demo/datas"), "");
}

TEST_F(OnAServer, RefusesWhatWouldMixOrLoseRecords) {
  ok({"demo", path("demo")});
  const std::string server = registryDatabase();
  ok({"copy", path("demo/datas"), server});
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"a second schema", {"create-registry", server}},
      {"a demo over records", {"demo", server}},
      {"a copy over records", {"copy", path("demo/datas"), server}},
      {"an import of cars there already", {"import", server, path("again.csv")}},
  };
  ok({"export", path("demo/datas"), "-o", path("again.csv")});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err, "");
  }
  copyTo(server, "after");
  EXPECT_EQ(tableDifference("after", "demo/datas"), "");
}

}  // namespace
}  // namespace tooltest

namespace tooltest {
namespace {

// A role that may only read (a viewer, a backup) takes no lock: it checks,
// exports and copies one snapshot of the registry, and every write it tries
// is refused with the server's reason.
TEST_F(OnAServer, AViewersRoleChecksExportsAndCopiesButWritesNothing) {
  ok({"demo", path("demo")});
  const std::string server = registryDatabase();
  ok({"copy", path("demo/datas"), server});
  const fixture::Role viewer = fixture::createRole(server, "viewer");
  fixture::grantReadOnly(server, viewer);
  const Result checked = run({"check", viewer.uri});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(run({"export", viewer.uri}).out, run({"export", path("demo/datas")}).out);
  copyTo(viewer.uri, "backup");
  EXPECT_EQ(tableDifference("backup", "demo/datas"), "");

  write("one.csv", "number,owner,model,station,district\nX1,O,M,S,D\n");
  const Result imported = run({"import", viewer.uri, path("one.csv")});
  EXPECT_EQ(imported.status, 1);
  EXPECT_NE(imported.err.find("permission denied"), std::string::npos) << imported.err;
  EXPECT_EQ(run({"export", server}).out, run({"export", path("demo/datas")}).out);
}

}  // namespace
}  // namespace tooltest
