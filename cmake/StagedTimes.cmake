# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once the files of a Windows package
# are staged: each file and folder takes the time SOURCE_DATE_EPOCH, which
# cmake/CPackOptions.cmake.in sets, since the .zip and the setup program
# store the times of the files they hold.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${CPACK_TEMPORARY_INSTALL_DIRECTORY}
                        ${staged} COMMAND_ERROR_IS_FATAL ANY)
