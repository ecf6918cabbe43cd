# Runs Windows test programs under wine. Each test gets a private Xvfb and a
# private wine prefix, copied from one made once per build tree.
find_program(CARBOOK_WINE NAMES wine64 wine HINTS /usr/lib/wine REQUIRED)
set(CARBOOK_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wine-template)

add_test(NAME wine_prefix
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wine_prefix.sh ${CARBOOK_WINE} ${CARBOOK_WINE_TEMPLATE})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 300)

# carbook_wine_test(NAME SCRIPT_OR_EXE ARGS...): a .sh is a test script that
# drives wine itself (it finds CARBOOK_WINE and CARBOOK_WINE_TEMPLATE in its
# environment); anything else is a Windows program run under wine, passing
# when it exits with status 0.
function(carbook_wine_test name what)
  if(what MATCHES "\\.sh$")
    add_test(NAME ${name} COMMAND bash ${what} ${ARGN})
  else()
    add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/wine_run.sh ${what} ${ARGN}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 600
    ENVIRONMENT "CARBOOK_WINE=${CARBOOK_WINE};CARBOOK_WINE_TEMPLATE=${CARBOOK_WINE_TEMPLATE}")
endfunction()
