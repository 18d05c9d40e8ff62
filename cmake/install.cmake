# The game's data beside the program, its install rules and its Debian package.
#
# The program finds its data from where it is (app/data_paths.h): build/content and build/scenes
# beside build/pitchquiz in the build tree, <prefix>/share/pitchquiz beside <prefix>/bin once
# installed. Nothing of the source tree is needed once built.
if(NOT TARGET pitchquiz)
  return()
endif()
include(GNUInstallDirs)

# The scene files beside the program, copied again whenever one changes.
file(GLOB pq_scene_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/scenes/*.json)
set(pq_staged_scenes)
foreach(scene IN LISTS pq_scene_files)
  get_filename_component(name ${scene} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/scenes/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${scene} ${CMAKE_BINARY_DIR}/scenes/${name}
    DEPENDS ${scene})
  list(APPEND pq_staged_scenes ${CMAKE_BINARY_DIR}/scenes/${name})
endforeach()
# A scene file taken out of assets/scenes leaves the copies too.
file(GLOB pq_old_scenes ${CMAKE_BINARY_DIR}/scenes/*.json)
foreach(old IN LISTS pq_old_scenes)
  if(NOT old IN_LIST pq_staged_scenes)
    file(REMOVE ${old})
  endif()
endforeach()
add_custom_target(game_scenes ALL DEPENDS ${pq_staged_scenes})
add_dependencies(pitchquiz game_scenes)

# A build that plays another build's pack sees it beside its own program.
if(PITCHQUIZ_CONTENT_FROM AND NOT EXISTS ${CMAKE_BINARY_DIR}/content)
  file(CREATE_LINK ${PITCHQUIZ_CONTENT_FROM} ${CMAKE_BINARY_DIR}/content SYMBOLIC)
endif()

# Desktop integration, named by the app's package id.
set(pq_id ${PITCHQUIZ_PACKAGE_ID})
set(pq_gen ${CMAKE_BINARY_DIR}/install)
configure_file(${CMAKE_SOURCE_DIR}/assets/install/pitchquiz.desktop.in ${pq_gen}/${pq_id}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/assets/install/pitchquiz.metainfo.xml.in ${pq_gen}/${pq_id}.metainfo.xml @ONLY)
# Debian wants man pages and changelogs compressed with no name or time inside (gzip -9n).
foreach(doc pitchquiz.6 changelog)
  configure_file(${CMAKE_SOURCE_DIR}/assets/install/${doc}.in ${pq_gen}/${doc} @ONLY)
  set(src ${pq_gen}/${doc})
  add_custom_command(OUTPUT ${pq_gen}/${doc}.gz
    COMMAND gzip -9nc ${src} > ${pq_gen}/${doc}.gz
    DEPENDS ${src} VERBATIM)
  list(APPEND pq_docs ${pq_gen}/${doc}.gz)
endforeach()
# Made with the program (as ./play builds it), so that cmake --install and cpack find them.
add_custom_target(install_docs ALL DEPENDS ${pq_docs})
add_dependencies(pitchquiz install_docs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# A game's program goes to <prefix>/games, as Debian has it; its data stays in share/pitchquiz,
# which is found the same way from games/ as from bin/.
set(PITCHQUIZ_INSTALL_BINDIR games CACHE STRING "Where the program is installed, under the prefix")
install(TARGETS pitchquiz RUNTIME DESTINATION ${PITCHQUIZ_INSTALL_BINDIR})
# The pack builder, which `pitchquiz --make-pack` runs (app/pack_builder.h): a program of the
# game's own, not a command of the user's, so in libexec, one folder beside the game's.
install(TARGETS pitchquiz-make-pack RUNTIME DESTINATION libexec/pitchquiz)
# The data goes where the program looks for it (app/data_paths.h), whatever the data root.
install(DIRECTORY ${PITCHQUIZ_CONTENT_DIR}/ DESTINATION share/pitchquiz/content
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${pq_scene_files} DESTINATION share/pitchquiz/scenes)
install(DIRECTORY ${CMAKE_BINARY_DIR}/locale/ DESTINATION share/pitchquiz/locale  # beside scenes/, as in the build tree
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${pq_gen}/${pq_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pq_gen}/${pq_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 32 48 64 128 256)
  install(FILES ${PITCHQUIZ_CONTENT_DIR}/icons/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${pq_id}.png)
endforeach()
install(FILES ${pq_gen}/pitchquiz.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/assets/install/copyright ${pq_gen}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pitchquiz)

# The Debian package: `cpack` in the build folder leaves build/pitchquiz_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pitchquiz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Pitch Quiz developers <games@${PITCHQUIZ_PUBLISHER}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait picture quiz: name the footballer in the photo")
# The long description after the summary line; cpack indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Each question shows a football player's portrait and four names; tap the right
one. A thousand questions, asked in an order shuffled once per installation in
three bands of difficulty, with hints, continues, a leaderboard and
achievements. The demo pack holds fictional players with drawn portraits; a
publisher can point the game at a pack of its own.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${PITCHQUIZ_PUBLISHER}/")
# The libraries it links come from dpkg-shlibdeps; the sound library and the picture writer are
# opened at run time (platform/sdl/mixer_library.h, platform/sdl/picture_writer.h) and the font
# is read from its system path, so those are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0, libsdl2-image-2.0-0, fonts-dejavu-core")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)

# The package as a user gets it: built by cpack, unpacked into a scratch root, played headless
# from there, and checked by lintian when it is installed.
add_test(NAME package.debian COMMAND ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh
         ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
# The longest test (cpack and lintian, about 25 s): started first, beside the others, rather
# than last on a core of its own.
set_tests_properties(package.debian PROPERTIES LABELS package TIMEOUT 300 COST 1000)
