#pragma once
// How many statements this process has sent to a server: every call of
// libpq that sends one (PQexec, PQexecParams, PQexecPrepared, PQprepare,
// PQsendQuery, PQsendQueryParams, PQsendQueryPrepared, PQsendPrepare) is
// counted on its way to libpq. Each is one round trip, a commit sent as a
// statement one more.

namespace bench::server {

long statementsSent();

}  // namespace bench::server
