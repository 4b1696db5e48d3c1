# The Windows .zip of the cross build, included by cmake/Packaging.cmake: the
# programs side by side with their manuals as text, the README and the
# copyright, every text with CR LF as Windows editors expect.

# The file properties Explorer shows, from a resource script in each .exe.
foreach(program IN LISTS PACKAGE_PROGRAMS)
  set(RC_PROGRAM ${program})
  get_property(RC_DESCRIPTION GLOBAL PROPERTY CONSOLE_PROGRAM_SUMMARY_${program})
  configure_file(packaging/windows/VersionInfo.rc.in ${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${PROJECT_BINARY_DIR}/${program}.rc)
endforeach()

# The texts of the package. The manual pages are rendered by the build
# machine's groff; a build without it makes the programs but no package.
find_program(GROFF groff)
set(WINDOWS_TEXT_PREAMBLE ${PROJECT_SOURCE_DIR}/packaging/windows/PlainText.tmac)
set(PACKAGE_TEXTS)
# Writes `output` from the text file or the manual page `source` (`kind` is
# INPUT or PAGE).
macro(package_text output kind source)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF} -DVERSION=${PROJECT_VERSION}
                             -DPREAMBLE=${WINDOWS_TEXT_PREAMBLE} -DOUTPUT=${output}
                             -D${kind}=${source} -P ${PROJECT_SOURCE_DIR}/cmake/WindowsText.cmake
                     DEPENDS ${PROJECT_SOURCE_DIR}/cmake/WindowsText.cmake
                             ${WINDOWS_TEXT_PREAMBLE} ${source} VERBATIM)
  list(APPEND PACKAGE_TEXTS ${PROJECT_BINARY_DIR}/${output})
endmacro()
package_text(README.txt INPUT ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt)
# The notice of COPYRIGHT in plain words, not Debian's machine-readable form.
package_text(COPYRIGHT.txt INPUT ${PROJECT_SOURCE_DIR}/packaging/windows/COPYRIGHT.txt)
if(GROFF)
  foreach(program IN LISTS PACKAGE_PROGRAMS)
    package_text(${program}.txt PAGE ${PROJECT_BINARY_DIR}/man/man1/${program}.1)
    package_text(${program}.ru.txt PAGE ${PROJECT_BINARY_DIR}/man/ru/man1/${program}.1)
  endforeach()
else()
  message(NOTICE "groff not found: the Windows package's manuals cannot be made (install groff)")
endif()
add_custom_target(package_texts ALL DEPENDS ${PACKAGE_TEXTS})

install(TARGETS ${PACKAGE_PROGRAMS} RUNTIME DESTINATION .)
install(FILES ${PACKAGE_TEXTS} DESTINATION .)

set(CPACK_GENERATOR ZIP)
# The package tells the Windows it is for: win64, or win32 for a 32-bit build.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CPACK_SYSTEM_NAME win32)
else()
  set(CPACK_SYSTEM_NAME win64)
endif()
