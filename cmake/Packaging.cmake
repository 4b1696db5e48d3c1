# Installing and packaging, included by the top-level CMakeLists.txt.
#
# Linux: `cmake --install` and `cpack` (a Debian package and a .tar.gz of the
# same tree) give the programs, their manual pages in English and Russian
# compressed as Debian policy asks, the copyright file and the Debian
# changelog. Windows (the cross build): `cpack` gives a .zip with the
# programs, their manuals as text and a README, each text with CR LF, and a
# setup program that installs the same files.
# Tests, fuzzers and benchmarks stay in the build tree.
include(GNUInstallDirs)

set(PACKAGE_NAME rootmax-pairmask)
set(PACKAGE_RELEASE 1)
set(PACKAGE_CONTACT "rootmax and pairmask developers <maintainers@example.org>")
# The programs that add_console_program declared.
get_property(PACKAGE_PROGRAMS GLOBAL PROPERTY CONSOLE_PROGRAMS)
set(PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${PACKAGE_NAME})

# The manual pages, with the project's version in their headers.
foreach(page IN LISTS PACKAGE_PROGRAMS)
  configure_file(man/${page}.1 man/man1/${page}.1 @ONLY)
  configure_file(man/ru/${page}.1 man/ru/man1/${page}.1 @ONLY)
endforeach()

# The changelog's latest entry must be this version.
file(STRINGS packaging/changelog PACKAGE_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT PACKAGE_CHANGELOG_TOP MATCHES "^${PACKAGE_NAME} \\(${PROJECT_VERSION}-${PACKAGE_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/changelog does not start with version "
                      "${PROJECT_VERSION}-${PACKAGE_RELEASE}: ${PACKAGE_CHANGELOG_TOP}")
endif()

# Every file of a package gets one time, so that two builds of one commit
# give the same bytes: SOURCE_DATE_EPOCH if set, else the commit's time, else
# the date of the changelog's latest entry.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(PACKAGE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE PACKAGE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE PACKAGE_GIT_RESULT ERROR_QUIET)
  if(NOT PACKAGE_GIT_RESULT EQUAL 0 OR NOT PACKAGE_EPOCH MATCHES "^[0-9]+$")
    file(STRINGS packaging/changelog PACKAGE_CHANGELOG_DATE REGEX "^ -- ")
    list(GET PACKAGE_CHANGELOG_DATE 0 PACKAGE_CHANGELOG_DATE)
    string(REGEX REPLACE "^.*>  " "" PACKAGE_CHANGELOG_DATE "${PACKAGE_CHANGELOG_DATE}")
    execute_process(COMMAND date -u -d "${PACKAGE_CHANGELOG_DATE}" +%s
                    OUTPUT_VARIABLE PACKAGE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
endif()

if(WIN32)
  include(cmake/WindowsPackage.cmake)
else()
  include(cmake/DebianPackage.cmake)
endif()

set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "rootmax and pairmask developers")
set(CPACK_PACKAGE_CONTACT ${PACKAGE_CONTACT})
# The summary names no program: each one's own sentences are in the description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small interactive console programs for a CP866 console")
set(CPACK_STRIP_FILES ON)
# cpack reads SOURCE_DATE_EPOCH from its environment; this file, which cpack
# runs first, sets it there.
configure_file(cmake/CPackOptions.cmake.in CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackOptions.cmake)
include(CPack)
