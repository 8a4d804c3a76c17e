# Read by cpack before it makes a package (packaging/package_config.cmake): the
# package's time is the last commit's, so that two builds of one commit,
# wherever and whenever they are made, give the same bytes.  CPack's DEB
# generator then gives every file and the archives' headers that time, and
# compresses without a time stamp.  A time set by the caller (a
# distribution's build) is kept.

if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  execute_process(
    COMMAND git -C "${CPACK_TOLV_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    # A source without its history (an unpacked release): the changelog's
    # time is the nearest to the release's there is.
    file(TIMESTAMP "${CPACK_TOLV_SOURCE_DIR}/packaging/changelog" epoch "%s"
         UTC)
    message(STATUS "No git history in ${CPACK_TOLV_SOURCE_DIR}: the "
                   "package's time is packaging/changelog's")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
