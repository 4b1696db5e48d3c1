# The Windows .zip and setup program of the cross build, included by
# cmake/Packaging.cmake: the programs side by side with their manuals as
# text, the README and the copyright, every text with CR LF as Windows
# editors expect.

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
# Each staged file takes the packages' one time, which the .zip and the setup
# program store, so that two builds of one commit give the same bytes.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StagedTimes.cmake)

# The setup program beside the .zip, rootmax-pairmask-VERSION-win64.exe,
# made by CPack's NSIS generator with makensis from our own template
# (packaging/windows/nsis/NSIS.template.in, which tells what it does). The
# folder and the registry key carry no version, so that an upgrade finds
# the earlier installation and removes it first.
find_program(MAKENSIS makensis)
if(MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS)
else()
  message(NOTICE "makensis not found: cpack makes the .zip but no setup program (install nsis)")
endif()
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging/windows/nsis)
set(CPACK_NSIS_PACKAGE_NAME "rootmax and pairmask ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "rootmax and pairmask")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PACKAGE_NAME})
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY ${PACKAGE_NAME})
set(CPACK_NSIS_COMPRESSOR lzma)
# The template's Russian texts are UTF-8.
set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS -INPUTCHARSET UTF8)
# A 64-bit setup program, whose $PROGRAMFILES64 is C:\Program Files; the
# 32-bit one installs into Program Files (x86) on 64-bit Windows.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(setup_target x86-unicode)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
else()
  set(setup_target amd64-unicode)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
endif()

# What the template installs and removes, file by file in a fixed order
# (not the order in which a folder lists them), and the Start menu entries:
# each program run by cmd in a console of the folder, which stays open
# after it, and each text opened by its editor.
set(setup_files)
foreach(program IN LISTS PACKAGE_PROGRAMS)
  list(APPEND setup_files ${program}.exe)
endforeach()
foreach(text IN LISTS PACKAGE_TEXTS)
  get_filename_component(name ${text} NAME)
  list(APPEND setup_files ${name})
endforeach()
list(SORT setup_files)
# NSIS names, written as the template reads them.
set(menu [[$SMPROGRAMS\${SETUP_MENU}]])
set(staged [[${INST_DIR}]])
set(link_lines)
set(links)
foreach(program IN LISTS PACKAGE_PROGRAMS)
  get_property(summary GLOBAL PROPERTY CONSOLE_PROGRAM_SUMMARY_${program})
  string(APPEND link_lines "  CreateShortCut \"${menu}\\${program}.lnk\" \"$SYSDIR\\cmd.exe\" "
                           "\"/k ${program}.exe\" \"\" \"\" SW_SHOWNORMAL \"\" \"${summary}\"\n")
  list(APPEND links ${program})
  if(GROFF)
    string(APPEND link_lines
           "  CreateShortCut \"${menu}\\${program} manual.lnk\" \"$INSTDIR\\${program}.txt\"\n"
           "  CreateShortCut \"${menu}\\${program} manual (Russian).lnk\" \"$INSTDIR\\${program}.ru.txt\"\n")
    list(APPEND links "${program} manual" "${program} manual (Russian)")
  endif()
endforeach()
string(APPEND link_lines "  CreateShortCut \"${menu}\\README.lnk\" \"$INSTDIR\\README.txt\"\n")
list(APPEND links README)
string(CONCAT setup_lists "; Made by cmake/WindowsPackage.cmake for packaging/windows/nsis/NSIS.template.in.\n"
                          "!define SETUP_TARGET ${setup_target}\n!macro SetupFiles\n")
foreach(file IN LISTS setup_files)
  string(APPEND setup_lists "  File \"${staged}\\${file}\"\n")
endforeach()
string(APPEND setup_lists "!macroend\n!macro SetupRemoveFiles\n")
foreach(file IN LISTS setup_files)
  string(APPEND setup_lists "  Delete \"$INSTDIR\\${file}\"\n")
endforeach()
string(APPEND setup_lists "!macroend\n!macro SetupShortcuts\n${link_lines}!macroend\n"
                          "!macro SetupRemoveShortcuts\n")
foreach(link IN LISTS links)
  string(APPEND setup_lists "  Delete \"${menu}\\${link}.lnk\"\n")
endforeach()
string(APPEND setup_lists "!macroend\n")
file(WRITE ${PROJECT_BINARY_DIR}/SetupLists.nsh "${setup_lists}")
set(CPACK_NSIS_SETUP_LISTS ${PROJECT_BINARY_DIR}/SetupLists.nsh)
