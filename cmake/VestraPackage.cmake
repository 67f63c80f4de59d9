# Debian packages by "cpack -G DEB": "vestra" holds the programs, the tools,
# the sounds, menu entries and icons; "vestra-simulators" the simulated
# devices for training rooms. Library dependencies come from the binaries.
set(CPACK_PACKAGE_NAME vestra)
set(CPACK_PACKAGE_VENDOR "Vestra")
set(CPACK_PACKAGE_CONTACT "Vestra <support@vestra.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Building security suite: doors, card readers and cameras")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL suite simulators)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)

set(CPACK_DEBIAN_SUITE_PACKAGE_NAME vestra)
# setcap for the post-install step; Qt's platform plugins, which no binary
# links, to show the windows.
set(CPACK_DEBIAN_SUITE_PACKAGE_DEPENDS "libcap2-bin, qt6-qpa-plugins")
set(CPACK_DEBIAN_SUITE_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst)
set(CPACK_DEBIAN_SUITE_DESCRIPTION
  "Building security suite: doors, card readers and cameras\n The guard station and its companion programs, with their tools.")

set(CPACK_DEBIAN_SIMULATORS_PACKAGE_NAME vestra-simulators)
set(CPACK_DEBIAN_SIMULATORS_DESCRIPTION
  "Simulated card readers, video servers and cameras for Vestra\n For training rooms and tests without the devices.")

include(CPack)
