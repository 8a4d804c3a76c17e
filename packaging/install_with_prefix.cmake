# Installs the files that name where tolv is installed: the man page, whose
# FILES section names the program, the board's settings, the guide and the
# examples; the board's settings (default/tolv in the sysconfdir), whose
# header names themselves; and the three examples that start tolv (the
# systemd service, the DOSEMU2 wrapper and the cron line), which name the
# program and the settings.  They are made here, at install time, because
# only then is the prefix known: `cmake --install --prefix DIR` and cpack
# (/usr) each give one of their own.  The man page and the changelog are compressed as
# Debian's policy asks (gzip -9n: no name or time stamp, so the bytes
# depend on the text alone).
#
# Run by the install script with TOLV_SOURCE_DIR, TOLV_STAGING_DIR,
# TOLV_DEFAULTS_FILE (the settings as configured, naming themselves
# /etc/default/tolv), TOLV_BUILT_SETTINGS_FILE (the settings file the built
# tolv reads) and the install directories TOLV_BINDIR, TOLV_MANDIR,
# TOLV_DOCDIR and TOLV_SYSCONFDIR set, each relative to the prefix or
# absolute, as GNUInstallDirs gives them.

function(tolv_full_path variable directory)
  if(IS_ABSOLUTE "${directory}")
    set(${variable} "${directory}" PARENT_SCOPE)
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${directory}" PARENT_SCOPE)
  endif()
endfunction()

# GNUInstallDirs' rule for the sysconfdir: the system's own prefixes, / and
# /usr (the package's), keep their settings in /etc, not in /usr/etc, and
# /opt/NAME in /etc/opt/NAME.
function(tolv_full_sysconfdir variable directory)
  if(IS_ABSOLUTE "${directory}")
    set(${variable} "${directory}" PARENT_SCOPE)
  elseif(CMAKE_INSTALL_PREFIX MATCHES "^/(usr/?)?$")
    set(${variable} "/${directory}" PARENT_SCOPE)
  elseif(CMAKE_INSTALL_PREFIX MATCHES "^/opt/([^/]+)$")
    set(${variable} "/${directory}/opt/${CMAKE_MATCH_1}" PARENT_SCOPE)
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
tolv_full_sysconfdir(TOLV_FULL_SYSCONFDIR "${TOLV_SYSCONFDIR}")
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

# As kept in the source, the settings and the examples name the paths of
# a default install of the program, /usr/local/bin/tolv, and of the
# package's settings, /etc/default/tolv; installed, they name the paths of
# this install.
set(program_as_kept "/usr/local/bin/tolv")
set(settings_as_kept "/etc/default/tolv")
set(settings "${TOLV_FULL_SYSCONFDIR}/default/tolv")
# tolv reads the settings file its build names; installed for another
# prefix than the build's, it would not read the one installed here.
if(NOT settings STREQUAL TOLV_BUILT_SETTINGS_FILE)
  message(WARNING "This tolv reads ${TOLV_BUILT_SETTINGS_FILE}, not the "
                  "settings installed at ${settings}: for an install that "
                  "reads its own, configure the build with "
                  "-DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX}")
endif()
function(tolv_name_installed_path text_variable source as_kept path)
  string(FIND "${${text_variable}}" "${as_kept}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${source} no longer names ${as_kept}: say here "
                        "what it names it by")
  endif()
  string(REPLACE "${as_kept}" "${path}" text "${${text_variable}}")
  set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()

# The settings are the sysop's to edit, and readable by all: systemd and the
# board's account read them.  An install over a board's own settings keeps
# them, as dpkg keeps a conffile: replaced by the commented-out ones, the
# board's texts would silently become tolv's own.  (cpack installs into an
# empty directory each time.)
file(READ "${TOLV_DEFAULTS_FILE}" text)
tolv_name_installed_path(text "${TOLV_DEFAULTS_FILE}" "${settings_as_kept}"
                         "${settings}")
get_filename_component(settings_folder "${settings}" DIRECTORY)
file(MAKE_DIRECTORY "${TOLV_STAGING_DIR}/default")
file(WRITE "${TOLV_STAGING_DIR}/default/tolv" "${text}")
if(EXISTS "$ENV{DESTDIR}${settings}")
  message(STATUS "Kept: $ENV{DESTDIR}${settings}, the board's own settings "
                 "(this version's are ${TOLV_STAGING_DIR}/default/tolv)")
else()
  file(INSTALL "${TOLV_STAGING_DIR}/default/tolv"
       DESTINATION "${settings_folder}" PERMISSIONS ${readable})
endif()

foreach(example systemd/tolv@.service dosemu2/tolv-node cron/crontab)
  file(READ "${TOLV_SOURCE_DIR}/examples/${example}" text)
  tolv_name_installed_path(text "examples/${example}" "${program_as_kept}"
                           "${TOLV_FULL_BINDIR}/tolv")
  tolv_name_installed_path(text "examples/${example}" "${settings_as_kept}"
                           "${settings}")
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
