# Installs the files that name where tolv is installed: the man page, whose
# FILES section names the program, the guide and the examples, and the two
# examples that start tolv (the systemd service and the DOSEMU2 wrapper).
# They are made here, at install time, because only then is the prefix
# known: `cmake --install --prefix DIR` and cpack (/usr) each give one of
# their own.  The man page and the changelog are compressed as Debian's
# policy asks (gzip -9n: no name or time stamp, so the bytes depend on the
# text alone).
#
# Run by the install script with TOLV_SOURCE_DIR, TOLV_STAGING_DIR and the
# install directories TOLV_BINDIR, TOLV_MANDIR and TOLV_DOCDIR set, each
# relative to the prefix or absolute, as GNUInstallDirs gives them.

function(tolv_full_path variable directory)
  if(IS_ABSOLUTE "${directory}")
    set(${variable} "${directory}" PARENT_SCOPE)
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${directory}" PARENT_SCOPE)
  endif()
endfunction()

function(tolv_gzip source target)
  execute_process(COMMAND gzip -9 -n -c "${source}" OUTPUT_FILE "${target}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source}: ${failed}")
  endif()
endfunction()

tolv_full_path(TOLV_FULL_BINDIR "${TOLV_BINDIR}")
tolv_full_path(TOLV_FULL_DOCDIR "${TOLV_DOCDIR}")
tolv_full_path(full_mandir "${TOLV_MANDIR}")
file(MAKE_DIRECTORY "${TOLV_STAGING_DIR}")

configure_file("${TOLV_SOURCE_DIR}/doc/tolv.1.in" "${TOLV_STAGING_DIR}/tolv.1"
               @ONLY)
tolv_gzip("${TOLV_STAGING_DIR}/tolv.1" "${TOLV_STAGING_DIR}/tolv.1.gz")
tolv_gzip("${TOLV_SOURCE_DIR}/packaging/changelog"
          "${TOLV_STAGING_DIR}/changelog.gz")
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${TOLV_STAGING_DIR}/tolv.1.gz" DESTINATION "${full_mandir}/man1"
     PERMISSIONS ${readable})
file(INSTALL "${TOLV_STAGING_DIR}/changelog.gz"
     DESTINATION "${TOLV_FULL_DOCDIR}" PERMISSIONS ${readable})

# The examples as kept in the source name tolv where a default install puts
# it, /usr/local/bin; installed, they name it where this install puts it.
set(as_kept "/usr/local/bin/tolv")
foreach(example systemd/tolv@.service dosemu2/tolv-node)
  file(READ "${TOLV_SOURCE_DIR}/examples/${example}" text)
  string(FIND "${text}" "${as_kept}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "examples/${example} no longer names ${as_kept}: "
                        "say here what it names tolv by")
  endif()
  string(REPLACE "${as_kept}" "${TOLV_FULL_BINDIR}/tolv" text "${text}")
  get_filename_component(folder "${example}" DIRECTORY)
  file(MAKE_DIRECTORY "${TOLV_STAGING_DIR}/${folder}")
  file(WRITE "${TOLV_STAGING_DIR}/${example}" "${text}")
  set(permissions ${readable})
  if(example MATCHES "tolv-node$")
    list(APPEND permissions OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
  endif()
  file(INSTALL "${TOLV_STAGING_DIR}/${example}"
       DESTINATION "${TOLV_FULL_DOCDIR}/examples/${folder}"
       PERMISSIONS ${permissions})
endforeach()
