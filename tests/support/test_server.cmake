# The run's shared PostgreSQL server: the test pg_server_start makes it
# before the first test that needs it and pg_server_stop removes it after
# the last, on failure too; a test that needs it says so with
#   carbook_needs_server(NAME...)
# where each NAME is a test, or a test program whose tests gtest_discover_tests
# found (called after it, in the same folder, with its default TEST_LIST).
# Such a test finds the server's socket folder in CARBOOK_TEST_PGHOST.
# Without the server backend in the build the call does nothing.
if(NOT CARBOOK_SERVER OR WIN32)
  function(carbook_needs_server)
  endfunction()
  return()
endif()

# In the build tree, unless that path is too long for the server's socket.
set(CARBOOK_TEST_PGHOST ${CMAKE_BINARY_DIR}/pg-test)
string(LENGTH "${CARBOOK_TEST_PGHOST}" length)
if(length GREATER 90)
  string(MD5 hash "${CMAKE_BINARY_DIR}")
  string(SUBSTRING ${hash} 0 12 hash)
  set(CARBOOK_TEST_PGHOST /tmp/carbook-pg-${hash})
endif()
set(CARBOOK_PG_SERVER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/pg_server.sh)

add_test(NAME pg_server_start COMMAND bash ${CARBOOK_PG_SERVER_SCRIPT} start ${CARBOOK_TEST_PGHOST})
set_tests_properties(pg_server_start PROPERTIES FIXTURES_SETUP pg_server TIMEOUT 120)
add_test(NAME pg_server_stop COMMAND bash ${CARBOOK_PG_SERVER_SCRIPT} stop ${CARBOOK_TEST_PGHOST})
set_tests_properties(pg_server_stop PROPERTIES FIXTURES_CLEANUP pg_server TIMEOUT 60)

function(carbook_needs_server)
  foreach(name ${ARGN})
    if(TARGET ${name})
      # Discovered tests exist only when CTest runs: a file it reads after
      # the discovered ones sets their properties, which replaces any
      # FIXTURES_REQUIRED or ENVIRONMENT of their own.
      set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_server.cmake)
      file(WRITE ${file}
        "if(${name}_TESTS)\n"
        "  set_tests_properties(\${${name}_TESTS} PROPERTIES FIXTURES_REQUIRED pg_server\n"
        "    ENVIRONMENT [==[CARBOOK_TEST_PGHOST=${CARBOOK_TEST_PGHOST}]==])\n"
        "endif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
    else()
      set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED pg_server)
      set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT CARBOOK_TEST_PGHOST=${CARBOOK_TEST_PGHOST})
    endif()
  endforeach()
endfunction()
