# Installing Tapewise and its Debian package: the desktop entry, the AppStream metainfo, the
# application icon (the SVG, and PNGs at the usual sizes drawn from it at build time) and the
# manual page, then CPack's DEB generator with the run-time dependencies computed by
# dpkg-shlibdeps. Included from the top-level CMakeLists.txt; the program itself is installed
# by app/CMakeLists.txt.
#   cmake --install BUILD [--prefix DIR]
#   cd BUILD && cpack -G DEB      # tapewise_<version>_<arch>.deb, installing under /usr

if(NOT TAPEWISE_WITH_QT)
    return()  # no program is built, so there is nothing to install
endif()

include(GNUInstallDirs)
set(TAPEWISE_APP_ID org.tapewise.Tapewise)
set(packaging_source "${CMAKE_CURRENT_LIST_DIR}")
set(packaging_build "${CMAKE_BINARY_DIR}/packaging")
set(icon_svg "${packaging_source}/${TAPEWISE_APP_ID}.svg")

find_program(TAPEWISE_RSVG_CONVERT rsvg-convert)
if(NOT TAPEWISE_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) draws the icons: run scripts/install-deps.sh")
endif()
find_program(TAPEWISE_GZIP gzip REQUIRED)

set(packaging_outputs)
foreach(size 16 22 24 32 48 64 128 256)
    set(icon_dir "${packaging_build}/icons/${size}x${size}")
    set(icon_png "${icon_dir}/${TAPEWISE_APP_ID}.png")
    add_custom_command(OUTPUT "${icon_png}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${icon_dir}"
        COMMAND "${TAPEWISE_RSVG_CONVERT}" -w ${size} -h ${size} -o "${icon_png}" "${icon_svg}"
        DEPENDS "${icon_svg}"
        COMMENT "Drawing the ${size}x${size} icon"
        VERBATIM)
    list(APPEND packaging_outputs "${icon_png}")
    install(FILES "${icon_png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()

# Debian keeps manual pages compressed, without a time stamp in the gzip header.
set(man_page "${packaging_build}/tapewise.1")
add_custom_command(OUTPUT "${man_page}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${packaging_source}/tapewise.1" "${man_page}"
    COMMAND "${TAPEWISE_GZIP}" -9nf "${man_page}"
    DEPENDS "${packaging_source}/tapewise.1"
    VERBATIM)
list(APPEND packaging_outputs "${man_page}.gz")

add_custom_target(tapewise_packaging_files ALL DEPENDS ${packaging_outputs})

install(FILES "${icon_svg}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${packaging_source}/${TAPEWISE_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${packaging_source}/${TAPEWISE_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${man_page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tapewise)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR Tapewise)
set(CPACK_PACKAGE_CONTACT "Tapewise <tapewise@tapewise.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tapewise.org")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio recorder that converts while it records")
set(CPACK_PACKAGE_DESCRIPTION
    "Tapewise records from a sound input and converts the audio in real time into the format
you pick (PCM, ADPCM, GSM, A-law, MP3 or another codec of FFmpeg), writing straight into the
output file while the recording goes on, so a recording can run for hours or days. It has a
pre-record mode, splitting into parts, a periodic flush of the file's header, date and time
markers in file names, a tray icon and a command line for unattended recording.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, but what a user expects: ALSA's default device reaching PulseAudio and
# PipeWire, and the mixer the Mixer button starts by default.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libasound2-plugins)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS pavucontrol)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")
include(CPack)
