#pragma once
// libpq, loaded the first time a server is connected to: a workstation
// whose registry is a folder never maps it, nor what it brings with it
// (OpenSSL, GnuTLS, Kerberos, LDAP: about 5 MB of resident memory).

#include <libpq-fe.h>

#include <string>

namespace registry::server {

// The functions of libpq the server backend calls.
#define CARBOOK_LIBPQ_FUNCTIONS(X)                                                                              \
  X(PQbackendPID) X(PQclear) X(PQclientEncoding) X(PQcmdStatus) X(PQconnectdbParams)                         \
  X(PQconnectionNeedsPassword) X(PQconninfoFree) X(PQconninfoParse) X(PQconsumeInput) X(PQenterPipelineMode) \
  X(PQerrorMessage) X(PQexec) X(PQexecParams) X(PQexitPipelineMode) X(PQfinish) X(PQfreemem) X(PQgetResult)  \
  X(PQgetisnull) X(PQgetlength) X(PQgetvalue) X(PQnotifies) X(PQntuples) X(PQparameterStatus)                \
  X(PQpipelineSync) X(PQresultErrorField) X(PQresultStatus) X(PQsendQueryParams) X(PQsetNoticeProcessor)     \
  X(PQstatus) X(pg_encoding_to_char)

struct Libpq {
#define CARBOOK_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
  CARBOOK_LIBPQ_FUNCTIONS(CARBOOK_LIBPQ_POINTER)
#undef CARBOOK_LIBPQ_POINTER
};

// The library, loaded once, or null when it cannot be: `why` then says why
// (the library missing, or too old to have a function).
const Libpq* libpq(std::string* why);

}  // namespace registry::server
