// libpq's sending functions, defined in this program: the program's own
// calls, the registry's included, come here first, and each goes on to
// libpq's function of the name, found past this program (RTLD_NEXT).

#include "statements_sent.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long> sent{0};

// libpq's own functions call one another through these too (PQexecParams
// sends by PQsendQueryParams): only the program's call is counted.
thread_local bool inLibpq = false;

// Counts the call unless libpq made it, and marks the thread inside libpq
// until it returns.
class Call {
 public:
  Call() : outer_(!inLibpq) {
    if (outer_) ++sent;
    inLibpq = true;
  }
  ~Call() {
    if (outer_) inLibpq = false;
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

 private:
  bool outer_;
};

// libpq's own function of the name.
template <class Function>
Function next(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  if (!found) {
    std::fprintf(stderr, "statements_sent: libpq's %s not found\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(found);
}

}  // namespace

namespace bench::server {

long statementsSent() {
  return sent.load();
}

}  // namespace bench::server

extern "C" {

PGresult* PQexec(PGconn* conn, const char* query) {
  static const auto libpq = next<decltype(&PQexec)>("PQexec");
  const Call call;
  return libpq(conn, query);
}

PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat) {
  static const auto libpq = next<decltype(&PQexecParams)>("PQexecParams");
  const Call call;
  return libpq(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}

PGresult* PQexecPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                         const int* paramLengths, const int* paramFormats, int resultFormat) {
  static const auto libpq = next<decltype(&PQexecPrepared)>("PQexecPrepared");
  const Call call;
  return libpq(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}

PGresult* PQprepare(PGconn* conn, const char* stmtName, const char* query, int nParams,
                    const Oid* paramTypes) {
  static const auto libpq = next<decltype(&PQprepare)>("PQprepare");
  const Call call;
  return libpq(conn, stmtName, query, nParams, paramTypes);
}

int PQsendQuery(PGconn* conn, const char* query) {
  static const auto libpq = next<decltype(&PQsendQuery)>("PQsendQuery");
  const Call call;
  return libpq(conn, query);
}

int PQsendQueryParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                      const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                      int resultFormat) {
  static const auto libpq = next<decltype(&PQsendQueryParams)>("PQsendQueryParams");
  const Call call;
  return libpq(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}

int PQsendQueryPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues,
                        const int* paramLengths, const int* paramFormats, int resultFormat) {
  static const auto libpq = next<decltype(&PQsendQueryPrepared)>("PQsendQueryPrepared");
  const Call call;
  return libpq(conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}

int PQsendPrepare(PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes) {
  static const auto libpq = next<decltype(&PQsendPrepare)>("PQsendPrepare");
  const Call call;
  return libpq(conn, stmtName, query, nParams, paramTypes);
}

}  // extern "C"
