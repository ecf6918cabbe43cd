# What a Windows user gets, made by cpack from one install tree:
# - Carbook-VERSION-win64.zip, the folder Carbook-VERSION-win64 with the two
#   programs, the help, which Carbook finds in its working folder, the DLLs
#   they need and an empty datas for the tables: the unpacked folder runs as
#   it is;
# - Carbook-VERSION-win64-setup.exe (NSIS, in a build of the window program):
#   the same but for datas, into Program Files, a Start-menu entry for Carbook
#   and its help, an uninstaller in Add/Remove Programs, and the data folder
#   in the installing user's profile (carbook-installer.nsh says how).

# libpq.dll (scripts/build-libpq-mingw.sh) goes beside the programs, in the
# build's bin as well, so that they and the test programs start from there.
set(CARBOOK_WINDOWS_DLLS "")
if(CARBOOK_LIBPQ_PREFIX)
  set(libpq_dll ${CARBOOK_LIBPQ_PREFIX}/bin/libpq.dll)
  if(NOT EXISTS ${libpq_dll})
    message(FATAL_ERROR "CARBOOK_LIBPQ_PREFIX holds no bin/libpq.dll: run scripts/build-libpq-mingw.sh")
  endif()
  configure_file(${libpq_dll} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/libpq.dll COPYONLY)
  install(FILES ${libpq_dll} DESTINATION . COMPONENT programs)
  list(APPEND CARBOOK_WINDOWS_DLLS libpq.dll)
endif()

if(CARBOOK_GUI)
  install(TARGETS carbook RUNTIME DESTINATION . COMPONENT programs)
endif()
install(TARGETS carbook-tool RUNTIME DESTINATION . COMPONENT programs)
install(FILES ${CARBOOK_HELP_FILE} DESTINATION . COMPONENT programs)
# Only the zip has datas; the installer makes the user's own.
install(DIRECTORY DESTINATION datas COMPONENT portable)

set(CPACK_GENERATOR ZIP)
if(CARBOOK_GUI)
  list(APPEND CPACK_GENERATOR NSIS)
endif()
set(CPACK_PACKAGE_NAME Carbook)
set(CPACK_PACKAGE_VENDOR "The Carbook developers")
set(CPACK_PACKAGE_FILE_NAME Carbook-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# One package of each kind, not one per component; which components go in
# is set per generator in windows-cpack.cmake.in.
set(CPACK_MONOLITHIC_INSTALL ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackWindows.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-cpack.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
# The values reach CPackConfig.cmake as they are written here (quotes and
# dollars of NSIS code among them).
set(CPACK_VERBATIM_VARIABLES ON)
# The packages' programs without their symbols; build/win64/bin keeps them.
set(CPACK_STRIP_FILES ON)

# The installer: a 64-bit one, into Program Files. It writes the registry's
# 64-bit view (not WOW6432Node), and Debian's wine64 runs it: NSIS's
# default 32-bit installer fails there to start (no 32-bit Windows DLLs) and
# still ends with status 0.
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Carbook)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Carbook)
set(CPACK_NSIS_PACKAGE_NAME Carbook)
set(CPACK_NSIS_DISPLAY_NAME Carbook)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/src/resources/carbook.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/src/resources/carbook.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME carbook.exe)
set(CPACK_NSIS_DEFINES "Target amd64-unicode
!define CARBOOK_VENDOR \"${CPACK_PACKAGE_VENDOR}\"
!include \"${CMAKE_CURRENT_LIST_DIR}/carbook-installer.nsh\"")
set(CPACK_NSIS_CREATE_ICONS_EXTRA "!insertmacro CarbookInstallUserFolder")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "!insertmacro CarbookRemoveShortcuts")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "!insertmacro CarbookRemoveUserHelp")
include(CPack)
