# `make package`: a .deb of what `make install` installs, under /usr, named
# clipwren_<version>_<arch>.deb. Its Depends are the libraries the binaries
# link (found by dpkg-shlibdeps) plus what Clipwren loads or runs that no
# linker sees (listed below).
set(CPACK_GENERATOR DEB)
# Packaging copies what is built; it does not build the tests and benchmarks first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_NAME clipwren)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Clipwren developers")
set(CPACK_PACKAGE_CONTACT "Clipwren maintainers <maintainers@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screenshot tool for the system tray")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Clipwren is a screenshot utility for X11 desktops and Wayland sessions (sway,
Hyprland, KDE Plasma, GNOME) that lives in the system tray. Press
Super+Shift+S (or use the tray menu or the command line) to capture an area,
a window or the whole screen. Every capture is copied to the clipboard at once
and can be saved as a PNG or JPEG file; a preview card and the tray menu's
recent captures keep it within reach.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package also carries what only a Debian package has (its lintian
# overrides), kept out of `make install` in a component of its own.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};clipwren;/"
  "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME clipwren
  COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/clipwren/clipwren")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Qt loads its platform and image plugins at run time. Where they live differs
# between releases (Debian 12 ships the xcb platform plugin in libqt6gui6), so
# the package that owns each plugin on the build machine is the dependency.
function(clipwren_plugin_package plugin fallback result)
  set(package ${fallback})
  find_program(DPKG_QUERY dpkg-query)
  if(DPKG_QUERY)
    execute_process(COMMAND ${DPKG_QUERY} -S "*/qt6/plugins/${plugin}"
      OUTPUT_VARIABLE owners ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND owners MATCHES "^([^:, ]+)")
      set(package ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${result} ${package} PARENT_SCOPE)
endfunction()
clipwren_plugin_package(platforms/libqxcb.so qt6-qpa-plugins xcb_plugin_package)
clipwren_plugin_package(iconengines/libqsvgicon.so libqt6svg6 svg_plugin_package)
clipwren_plugin_package(imageformats/libqtiff.so qt6-image-formats-plugins tiff_plugin_package)

# Beyond the plugins: xdg-open opens captures and folders, and needs `file`
# outside a desktop environment; the capture sound comes from the freedesktop
# sound theme; Adwaita draws the symbols the desktop's icon theme lacks; Copy
# Text reads with Tesseract's English data wherever the locale's own is not
# installed (libtesseract5 itself comes with the linked libraries).
set(CLIPWREN_RUNTIME_PACKAGES
  ${xcb_plugin_package} ${svg_plugin_package} ${tiff_plugin_package}
  xdg-utils file sound-theme-freedesktop adwaita-icon-theme tesseract-ocr-eng)
list(REMOVE_DUPLICATES CLIPWREN_RUNTIME_PACKAGES)
list(JOIN CLIPWREN_RUNTIME_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

# In a Wayland session (sway and other wlroots compositors) the pictures come
# from grim, areas and windows are picked with slurp, wl-copy holds the
# clipboard and our windows run on XWayland; on KDE Plasma and GNOME the
# pictures come from the desktop portal (its backend comes with the desktop).
# An X11 desktop needs none of them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "grim, slurp, wl-clipboard, xwayland, xdg-desktop-portal")

include(CPack)
