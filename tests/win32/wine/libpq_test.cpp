// libpq.dll as the Windows programs load it: it answers, it reaches the
// network through Winsock, and a connection that asks for SSL, which this
// build has not got, fails at once with libpq's own reason instead of going
// on without it.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <winsock2.h>

#include <memory>
#include <string>

namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

Connection connect(const std::string& conninfo) {
  return Connection(PQconnectdb(conninfo.c_str()), PQfinish);
}

// A loopback port that nothing listens on: one the system handed out and
// took back.
int closedPort() {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  closesocket(s);
  WSACleanup();
  return port;
}

}  // namespace

TEST(Libpq, AnswersWithItsRelease) {
  EXPECT_EQ(PQlibVersion() / 10000, 15);
}

TEST(Libpq, ARefusedConnectionFailsWithTheServersAddress) {
  const int port = closedPort();
  ASSERT_NE(port, 0);
  Connection conn = connect("host=127.0.0.1 connect_timeout=10 port=" + std::to_string(port));
  ASSERT_TRUE(conn);
  EXPECT_EQ(PQstatus(conn.get()), CONNECTION_BAD);
  const std::string why = PQerrorMessage(conn.get());
  EXPECT_NE(why.find("\"127.0.0.1\", port " + std::to_string(port)), std::string::npos) << why;
}

TEST(Libpq, SslAskedForFailsWithItsReason) {
  for (const char* mode : {"require", "verify-ca", "verify-full"}) {
    Connection conn = connect(std::string("host=127.0.0.1 sslmode=") + mode);
    ASSERT_TRUE(conn);
    EXPECT_EQ(PQstatus(conn.get()), CONNECTION_BAD) << mode;
    const std::string why = PQerrorMessage(conn.get());
    EXPECT_NE(why.find("SSL support is not compiled in"), std::string::npos) << mode << ": " << why;
  }
}
