# The Linux install tree and its packages, included by cmake/Packaging.cmake.

# Debian policy asks for manual pages and the changelog compressed with
# gzip -9n, which keeps no name or time in the file.
set(PACKAGE_COMPRESSED)
foreach(page IN LISTS PACKAGE_PROGRAMS)
  list(APPEND PACKAGE_TO_COMPRESS man/man1/${page}.1 man/ru/man1/${page}.1)
endforeach()
foreach(file IN LISTS PACKAGE_TO_COMPRESS)
  add_custom_command(OUTPUT ${file}.gz
                     COMMAND gzip -9nc ${file} > ${file}.gz
                     DEPENDS ${PROJECT_BINARY_DIR}/${file}
                     WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  list(APPEND PACKAGE_COMPRESSED ${PROJECT_BINARY_DIR}/${file}.gz)
endforeach()
add_custom_command(OUTPUT changelog.Debian.gz
                   COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > changelog.Debian.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
list(APPEND PACKAGE_COMPRESSED ${PROJECT_BINARY_DIR}/changelog.Debian.gz)
add_custom_target(compressed_docs ALL DEPENDS ${PACKAGE_COMPRESSED})

install(TARGETS ${PACKAGE_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The toolchain leaves its version strings in a .comment section, which a
# program has no use for.
foreach(program IN LISTS PACKAGE_PROGRAMS)
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                COMMAND_ERROR_IS_FATAL ANY)")
endforeach()
foreach(page IN LISTS PACKAGE_PROGRAMS)
  install(FILES ${PROJECT_BINARY_DIR}/man/man1/${page}.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/man/ru/man1/${page}.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1)
endforeach()
install(FILES COPYRIGHT DESTINATION ${PACKAGE_DOCDIR} RENAME copyright)
install(FILES ${PROJECT_BINARY_DIR}/changelog.Debian.gz DESTINATION ${PACKAGE_DOCDIR})

# The .tar.gz comes from GNU tar through the External generator, since the
# archive generator stores names in the order the file system lists them.
# It runs first: the Debian package's run then removes the .json record
# that it leaves beside the packages (cmake/CPackOptions.cmake.in).
set(CPACK_GENERATOR External DEB)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/TarPackage.cmake)
# The description: each program's sentences, then what they share.
set(CPACK_PACKAGE_DESCRIPTION "")
foreach(program IN LISTS PACKAGE_PROGRAMS)
  get_property(description GLOBAL PROPERTY CONSOLE_PROGRAM_DESCRIPTION_${program})
  string(APPEND CPACK_PACKAGE_DESCRIPTION "${description}\n")
endforeach()
string(APPEND CPACK_PACKAGE_DESCRIPTION
       "Pipes and files carry CP866; a terminal gets its own character set.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Directories as Debian makes them, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The overrides, with the lines that every program needs alike, in the
# order lintian lists them.
set(LINTIAN_PROGRAM_OVERRIDES "")
set(overridden ${PACKAGE_PROGRAMS})
list(SORT overridden)
foreach(program IN LISTS overridden)
  string(APPEND LINTIAN_PROGRAM_OVERRIDES
         "${PACKAGE_NAME}: hardening-no-fortify-functions [usr/bin/${program}]\n")
endforeach()
configure_file(packaging/lintian/${PACKAGE_NAME}.in lintian/${PACKAGE_NAME} @ONLY)
# The lintian overrides are the .deb's own, not an installation's: neither
# `cmake --install` nor the .tar.gz gets their component, which
# cmake/CPackOptions.cmake.in adds to the .deb alone.
install(FILES ${PROJECT_BINARY_DIR}/lintian/${PACKAGE_NAME}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)
# One tree for every package, not a folder for each component.
set(CPACK_MONOLITHIC_INSTALL ON)
