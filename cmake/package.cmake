# The Debian package: `cpack -G DEB` in the build folder makes kelvaro_VERSION_ARCH.deb
# from what `cmake --install` puts under /usr.
set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VENDOR "Kelvaro developers")
set(CPACK_PACKAGE_CONTACT "${KELVARO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "children learn numbers and sums in Arabic")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvaro is a desktop program for children who are learning numbers in Arabic.
Its whole interface is Arabic and reads right to left. A child counts with
pictures and a voice, adds and subtracts, and practises and tests the
multiplication table by dragging number tiles; every answer is judged at once
with a sound.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the program links (Qt, libxcb and the C and C++
# runtimes) come from dpkg-shlibdeps with the versions they need; what the
# program loads or uses without linking it is named here: libpulse and
# libmpg123, which it opens at run time (common/sound/sharedlibrary.h), at the
# oldest versions that have every function it looks up (their symbols files:
# mpg123_param2 came in 1.28.0), the fonts that stand in for the design's, and
# Qt's Arabic translations of its dialog buttons. Qt's X11 platform plugin
# ships in libqt6gui6 and its SVG image and icon plugins in libqt6svg6, both
# already among the linked libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(KELVARO_RUNTIME_PACKAGES "libpulse0 (>= 0.99.1)" "libmpg123-0 (>= 1.28.0)"
    fonts-hosny-amiri fonts-noto-core fonts-dejavu-core qt6-translations-l10n)
list(JOIN KELVARO_RUNTIME_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
include(CPack)
