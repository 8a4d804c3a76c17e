# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE).
#
# The package puts the board's settings in /etc/default/tolv, and tolv
# reads the settings file its build names (build_texts.h): a package made
# from a build for another prefix would hold a tolv that reads, say,
# /usr/local/etc/default/tolv, and never the package's own file.  Such a
# build is refused here, with what to do.
if(NOT CPACK_TOLV_SETTINGS_FILE STREQUAL CPACK_TOLV_PACKAGE_SETTINGS_FILE)
  message(FATAL_ERROR
    "This build's tolv reads ${CPACK_TOLV_SETTINGS_FILE}, but the package "
    "puts the settings in ${CPACK_TOLV_PACKAGE_SETTINGS_FILE}: make the "
    "package from a build configured for the package's prefix, "
    "cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr")
endif()

include("${CPACK_TOLV_SOURCE_DIR}/packaging/source_date.cmake")
