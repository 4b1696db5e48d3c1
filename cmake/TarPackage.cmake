# Run by cpack's External generator (see cmake/DebianPackage.cmake): packs
# the staged install tree into NAME.tar.gz as GNU tar can pack it
# reproducibly, which the archive generator cannot: names in sorted order,
# owned by root, every time SOURCE_DATE_EPOCH, and a gzip header with no
# name or time.
get_filename_component(parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
get_filename_component(top ${CPACK_TEMPORARY_DIRECTORY} NAME)
set(archive ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.tar.gz)
execute_process(
  COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner --format=gnu
          --mtime=@$ENV{SOURCE_DATE_EPOCH} --mode=u+rw,go=rX,a-s -cf - ${top}
  COMMAND gzip -9n
  WORKING_DIRECTORY ${parent}
  OUTPUT_FILE ${archive}
  COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES ${archive})
