# Run by cpack after it made the Debian package (cmake/CPackOptions.cmake.in):
# removes the .json that the External generator, run before it, copied
# beside the packages, its record of the .tar.gz, which nothing reads.
file(REMOVE ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.json)
