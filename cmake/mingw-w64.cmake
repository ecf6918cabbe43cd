# Cross-building for 64-bit Windows with MinGW-w64. The POSIX thread model
# gives std::thread and std::mutex; everything is linked statically, so the
# executables need no MinGW DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_host}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_host}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_host})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# wxWidgets for Windows (built by scripts/build-wx-mingw.sh into
# CARBOOK_WX_PREFIX), found through its wx-config.
if(CARBOOK_WX_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${CARBOOK_WX_PREFIX})
  set(wxWidgets_CONFIG_EXECUTABLE ${CARBOOK_WX_PREFIX}/bin/wx-config CACHE FILEPATH "wx-config of the Windows build")
endif()

# libpq for Windows (built by scripts/build-libpq-mingw.sh into
# CARBOOK_LIBPQ_PREFIX): find_package(PostgreSQL) finds it there, as it finds
# Debian's on Linux.
if(CARBOOK_LIBPQ_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${CARBOOK_LIBPQ_PREFIX})
endif()
