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
# Three components, one Debian package each, split as Debian ships its games:
#   game   pitchquiz        the program, its desktop entry, icons, AppStream file and manual
#   data   pitchquiz-data   everything under share/pitchquiz (the pack, looks, sounds, scenes): the
#                           same on every architecture, so built once for all of them
#   tools  pitchquiz-tools  the pack builder and the photo libraries it links, which only a
#                           publisher needs
# Each carries the copyright and changelog in a doc folder of its own name.
set(pq_components game data tools)
set(pq_package_names pitchquiz pitchquiz-data pitchquiz-tools)

# A game's program goes to <prefix>/games, as Debian has it; its data stays in share/pitchquiz,
# which is found the same way from games/ as from bin/.
set(PITCHQUIZ_INSTALL_BINDIR games CACHE STRING "Where the program is installed, under the prefix")
install(TARGETS pitchquiz RUNTIME DESTINATION ${PITCHQUIZ_INSTALL_BINDIR} COMPONENT game)
# The pack builder, which `pitchquiz --make-pack` runs (app/pack_builder.h): a program of the
# game's own, not a command of the user's, so in libexec, one folder beside the game's.
install(TARGETS pitchquiz-make-pack RUNTIME DESTINATION libexec/pitchquiz COMPONENT tools)
# A stripped install (cpack, cmake --install --strip) strips as Debian's packaging does: the
# symbols and the compilers' .comment and .note sections too (lintian asks for both).
function(pq_strip_as_debian path component)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note --strip-unneeded
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\" COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT ${component})
endfunction()
pq_strip_as_debian(${PITCHQUIZ_INSTALL_BINDIR}/pitchquiz game)
pq_strip_as_debian(libexec/pitchquiz/pitchquiz-make-pack tools)
# The data goes where the program looks for it (app/data_paths.h), whatever the data root.
install(DIRECTORY ${PITCHQUIZ_CONTENT_DIR}/ DESTINATION share/pitchquiz/content COMPONENT data
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${pq_scene_files} DESTINATION share/pitchquiz/scenes COMPONENT data)
install(DIRECTORY ${CMAKE_BINARY_DIR}/locale/ DESTINATION share/pitchquiz/locale COMPONENT data  # beside scenes/, as in the build tree
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${pq_gen}/${pq_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${pq_gen}/${pq_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
foreach(size 32 48 64 128 256)
  install(FILES ${PITCHQUIZ_CONTENT_DIR}/icons/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${pq_id}.png COMPONENT game)
endforeach()
install(FILES ${pq_gen}/pitchquiz.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
foreach(component package IN ZIP_LISTS pq_components pq_package_names)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/install/copyright ${pq_gen}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  # What lintian is told to let pass, each with why (assets/install/lintian/).
  if(EXISTS ${CMAKE_SOURCE_DIR}/assets/install/lintian/${package})
    install(FILES ${CMAKE_SOURCE_DIR}/assets/install/lintian/${package}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
  endif()
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
endforeach()

# The Debian packages: `cpack` in the build folder leaves build/pitchquiz_<version>_<arch>.deb,
# build/pitchquiz-data_<version>_all.deb and build/pitchquiz-tools_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pitchquiz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Pitch Quiz developers <games@${PITCHQUIZ_PUBLISHER}>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${pq_components})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${PITCHQUIZ_PUBLISHER}/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})

# Each package's summary line, then its long description (cpack indents each line).
set(CPACK_DEBIAN_GAME_DESCRIPTION "portrait picture quiz: name the footballer in the photo
Each question shows a football player's portrait and four names; tap the right
one. A thousand questions, asked in an order shuffled once per installation in
three bands of difficulty, with hints, continues, a leaderboard and
achievements. The demo pack holds fictional players with drawn portraits; a
publisher can point the game at a pack of its own.")
set(CPACK_DEBIAN_DATA_DESCRIPTION "portrait picture quiz - game data
The portraits and names of the players the quiz asks about, the interface art,
the sounds and the screens' layouts of Pitch Quiz, a picture quiz in which each
question shows a football player's portrait and four names.
.
This package holds the data the same on every architecture; the program is in
the pitchquiz package.")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "portrait picture quiz - pack builder for publishers
The program behind \"pitchquiz --make-pack\", which makes a content pack for
Pitch Quiz from a publisher's spreadsheet of names and folder of photographs:
each photo turned upright, cropped around the face it finds to the portrait
frame, scaled and checked.
.
Players do not need it; it brings the photo decoding libraries with it.")

# The libraries each program links come from dpkg-shlibdeps (the pack builder's too, whatever
# it comes to link); the game opens the sound library and the picture writer at run time
# (platform/sdl/mixer_library.h, platform/sdl/picture_writer.h) and reads the font from its
# system path, so those are named. The game needs its data of the same version, and the pack
# builder the game (it is started by it) and the game's data (the scenes it checks a pack against).
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_GAME_DEPENDS data)
set(CPACK_COMPONENT_TOOLS_DEPENDS game data)
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0, libsdl2-image-2.0-0, fonts-dejavu-core")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS pitchquiz-tools)  # for a player who would make a pack
# The pack builder reads OpenCV's face detectors (data files, no library) where it was built with them.
if(PITCHQUIZ_FACE_MODEL)
  set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS opencv-data)
endif()
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
include(CPack)

# The packages as a user gets them: built by cpack, their split and hardening checked, unpacked
# into a scratch root, played headless from there, and checked by lintian --pedantic when it is
# installed.
add_test(NAME package.debian COMMAND ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh
         ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
# The longest test (cpack and lintian, about 25 s): started first, beside the others, rather
# than last on a core of its own.
set_tests_properties(package.debian PROPERTIES LABELS package TIMEOUT 300 COST 1000)
