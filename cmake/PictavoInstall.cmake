# What `cmake --install` puts under the prefix, and the Debian package that
# CPack makes of the same tree (`cpack -G DEB` in the build folder):
#   bin/pictavo
#   share/pictavo/                               the resource directory (found beside the program)
#   share/applications/org.pictavo.Pictavo.desktop
#   share/metainfo/org.pictavo.Pictavo.metainfo.xml
#   share/icons/hicolor/<S>x<S>/apps/org.pictavo.Pictavo.png   drawn in the build
#   share/man/man1/pictavo.1.gz                  generated from `pictavo --help`
set(PICTAVO_APP_ID org.pictavo.Pictavo)
set(desktop_sources ${CMAKE_SOURCE_DIR}/res/desktop)

install(TARGETS pictavo RUNTIME DESTINATION bin)
install(FILES ${desktop_sources}/${PICTAVO_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${desktop_sources}/${PICTAVO_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The application icon in the hicolor sizes, drawn by the theme's icon tool.
set(icon_root ${CMAKE_BINARY_DIR}/desktop/icons/hicolor)
set(icon_outputs "")
foreach(size 16 22 24 32 48 64 128 256 512)
  list(APPEND icon_outputs ${icon_root}/${size}x${size}/apps/${PICTAVO_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_root}
  COMMAND pictavo_make_icons --app-icon ${PICTAVO_APP_ID} ${icon_root}
  DEPENDS pictavo_make_icons COMMENT "Drawing the application icon" VERBATIM)
install(DIRECTORY ${icon_root} DESTINATION share/icons)

# The man page, from the program's own --help and --version.
find_program(HELP2MAN help2man REQUIRED)
set(man_page ${CMAKE_BINARY_DIR}/desktop/man/pictavo.1)
add_custom_command(OUTPUT ${man_page}.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop/man
  COMMAND ${HELP2MAN} --no-info --section 1 --source Pictavo --include ${desktop_sources}/pictavo.h2m
          --output ${man_page} $<TARGET_FILE:pictavo>
  COMMAND gzip -9nf ${man_page}
  DEPENDS pictavo ${desktop_sources}/pictavo.h2m COMMENT "help2man pictavo.1" VERBATIM)
install(FILES ${man_page}.gz DESTINATION share/man/man1)

add_custom_target(pictavo_desktop ALL DEPENDS ${icon_outputs} ${man_page}.gz)

# The Debian package. Shared-library dependencies come from dpkg-shlibdeps;
# what the program loads at run time besides them is named here: the X11
# engine of evas (its window) and the fonts of the theme.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pictavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-first photo collage maker")
set(CPACK_PACKAGE_DESCRIPTION "Pictavo puts two to six photos into one collage picture: 32 grid layouts,\n\
three aspect ratios, draggable dividers, pan, zoom and swap of photos, 19 colour\n\
effects, border margin, corner roundness and background colour, saved as JPEG.")
set(CPACK_PACKAGE_CONTACT "The Pictavo developers <pictavo@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libevas1-engines-x, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-nanum")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
