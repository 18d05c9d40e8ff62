# The browser build (emscripten): the same sources as the desktop, with platform/web beside
# platform/sdl for what differs. scripts/web/build.sh configures it with the libraries that
# scripts/web/deps.sh built from Debian's sources; the site lands in <build>/site.
set(PITCHQUIZ_WEB_PREFIX "" CACHE PATH "The libraries built for the browser (scripts/web/deps.sh)")
set(PITCHQUIZ_CONTENT_FROM "" CACHE PATH "The generated content pack the site serves")
if(NOT PITCHQUIZ_WEB_PREFIX OR NOT EXISTS "${PITCHQUIZ_WEB_PREFIX}/.done")
  message(FATAL_ERROR "pitchquiz: PITCHQUIZ_WEB_PREFIX must name the libraries scripts/web/deps.sh built")
endif()
if(NOT PITCHQUIZ_CONTENT_FROM OR NOT EXISTS "${PITCHQUIZ_CONTENT_FROM}/roster.tsv")
  message(FATAL_ERROR "pitchquiz: PITCHQUIZ_CONTENT_FROM must name a generated content pack (build/content)")
endif()
find_file(PITCHQUIZ_FONT_FILE DejaVuSans-Bold.ttf
  PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu /usr/share/fonts/TTF
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)

# Paths inside the page's own file system, laid out as a build tree is (app/data_paths.h finds
# /content and /scenes beside the program, which a page runs at /).
set(PITCHQUIZ_FONT "/fonts/DejaVuSans-Bold.ttf")
set(PITCHQUIZ_CONTENT_DIR "/content")
add_subdirectory(assets/config)

set(prefix "${PITCHQUIZ_WEB_PREFIX}")
# One thread: the page needs no cross-origin isolation, so any static host serves it and another
# site may embed it in a frame. What the desktop runs on worker threads runs on the page's event
# loop (platform/local/worker_web.cpp).
# C++ exceptions and setjmp/longjmp as WebAssembly's own instructions, as the libraries are built
# (scripts/web/deps.sh): the script-based way sends every call that may unwind (any call in a
# function with a destructor to run) out to the page's script and back, and makes the program
# larger for it.
set(web_flags -fwasm-exceptions -sSUPPORT_LONGJMP=wasm)
add_compile_options(-Wno-dollar-in-identifier-extension  # EM_ASM blocks name their arguments $0, $1
  -Wno-deprecated-experimental-coroutine)  # libc++ 13 has only <experimental/coroutine> (core/coroutine.h)
# Size over speed: a phone downloads and compiles every byte before the first frame. -Oz for the
# game's code and the link's optimiser, and the game's code optimised as one (-flto): the wasm
# 1.211 MB to 1.173 MB as brotli -q 11 sends it (4.12 MB to 3.81 MB raw); the libraries keep the
# cache's -O2. (-sMALLOC=emmalloc saved 1 KB more: not worth a slower allocator.)
set(web_size_flags -Oz -flto)
add_compile_options(${web_flags} ${web_size_flags})
add_compile_definitions(PITCHQUIZ_HAS_ONLINE=1)  # the page's fetch (platform/online/fetch_transport_web.cpp)
add_link_options(${web_flags} ${web_size_flags})

# The header-only libraries come from their Debian packages; linked in one by one, so the
# system's own C headers beside them never reach the compiler.
set(web_inc "${CMAKE_BINARY_DIR}/include")
file(MAKE_DIRECTORY "${web_inc}")
foreach(dir nlohmann CLI)
  if(NOT EXISTS "${web_inc}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${web_inc}/${dir}" SYMBOLIC)
  endif()
endforeach()

set(web_libs
  ${prefix}/lib/libSDL2_ttf.a ${prefix}/lib/libfreetype.a ${prefix}/lib/libSDL2_image.a
  ${prefix}/lib/libwebp.a ${prefix}/lib/libSDL2_mixer.a ${prefix}/lib/libSDL2.a ${prefix}/lib/libpng16.a ${prefix}/lib/libz.a
  ${prefix}/lib/libBulletDynamics.a ${prefix}/lib/libBulletCollision.a ${prefix}/lib/libLinearMath.a
  ${prefix}/lib/libsqlite3.a)

set(srcs)
foreach(d core runtime progress quiz screens localization audio services app platform/local platform/online platform/physics
          platform/sqlite platform/sdl platform/web)
  file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
  list(APPEND srcs ${s})
endforeach()
# What the browser does its own way: the main loop (app/platform_parts_web.cpp), no pack builder
# (app/make_pack_web.cpp: no libvips in a page), the mixer linked in
# rather than loaded (platform/web/mixer_library.cpp), no X display to lose.
list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$|_desktop\\.cpp$|/app/make_pack\\.cpp$|/platform/sdl/mixer_library\\.cpp$|/platform/sdl/display_loss\\.cpp$|/platform/local/worker\\.cpp$")

add_executable(pitchquiz ${srcs})
# Eight files to a unit, as the desktop's libraries are compiled (their headers parsed once a
# unit), less those that keep names of their own that another file has too.
set_target_properties(pitchquiz PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
foreach(s quiz/quiz_animations.cpp platform/local/local_ad_network.cpp platform/local/local_game_services.cpp)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/${s} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
# The link's files go into the site under their content's names (the sealing step at the end).
set_target_properties(pitchquiz PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/link")
target_include_directories(pitchquiz PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated ${web_inc}
  ${prefix}/include/SDL2 ${prefix}/include ${prefix}/include/bullet)
target_link_libraries(pitchquiz PRIVATE pq_settings ${web_libs})

# What the menu needs is packed into one download (pitchquiz.data): the scenes, the UI looks, the
# sounds, the roster and the font, each in the format that costs the fewest bytes
# (scripts/web/stage_assets.py: WebP looks, Ogg Vorbis sounds, the font cut to the glyphs the
# game's texts and the pack's names use). The portraits stay plain files
# (content/players/<id>.webp), fetched one by one as the questions come
# (platform/web/portraits.h), and so does the advertisements' art (content/ui/house_*.webp),
# fetched after the first frame.
set(stage "${CMAKE_BINARY_DIR}/stage")
set(site "${CMAKE_BINARY_DIR}/site")
find_program(PITCHQUIZ_CWEBP cwebp REQUIRED)
find_program(PITCHQUIZ_OGGENC oggenc REQUIRED)
file(GLOB_RECURSE stage_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/scenes/*.json
  ${PITCHQUIZ_CONTENT_FROM}/ui/* ${PITCHQUIZ_CONTENT_FROM}/sounds/* ${PITCHQUIZ_CONTENT_FROM}/icons/*
  ${CMAKE_SOURCE_DIR}/localization/*.cpp ${CMAKE_SOURCE_DIR}/po/*.po ${CMAKE_SOURCE_DIR}/po/LINGUAS
  ${CMAKE_SOURCE_DIR}/platform/web/page_words.js)
cmake_host_system_information(RESULT stage_jobs QUERY NUMBER_OF_LOGICAL_CORES)
if(DEFINED ENV{JOBS})
  set(stage_jobs $ENV{JOBS})
endif()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/stage.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/content ${site}/content
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets/scenes ${stage}/scenes
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/scripts/web/stage_assets.py --content ${PITCHQUIZ_CONTENT_FROM}
          --scenes ${CMAKE_SOURCE_DIR}/assets/scenes --sources ${CMAKE_SOURCE_DIR} --po ${CMAKE_SOURCE_DIR}/po --font ${PITCHQUIZ_FONT_FILE}
          --stage ${stage} --site ${site} --jobs ${stage_jobs}
  # No icons in the download: a page's window has none (the tab shows the site's, below).
  COMMAND ${CMAKE_COMMAND} -E copy ${PITCHQUIZ_CONTENT_FROM}/icons/64.png ${site}/icon.png  # the page's own (index.html)
  COMMAND ${CMAKE_COMMAND} -E copy ${PITCHQUIZ_CONTENT_FROM}/icons/256.png ${site}/icon-256.png  # a home screen's (the manifest)
  # The manifest's large ones: a splash screen's, and the one a phone cuts to its own shape.
  COMMAND ${CMAKE_COMMAND} -E copy ${PITCHQUIZ_CONTENT_FROM}/icons/512.png ${site}/icon-512.png
  COMMAND ${CMAKE_COMMAND} -E copy ${PITCHQUIZ_CONTENT_FROM}/icons/maskable-512.png ${site}/icon-maskable-512.png
  COMMAND ${CMAKE_COMMAND} -E copy ${PITCHQUIZ_CONTENT_FROM}/roster.tsv ${stage}/content/roster.tsv
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/stage.stamp
  DEPENDS ${stage_inputs} ${PITCHQUIZ_CONTENT_FROM}/roster.tsv ${CMAKE_SOURCE_DIR}/scripts/web/stage_assets.py
  COMMENT "Staging the site's files")
add_custom_target(web_stage DEPENDS ${CMAKE_BINARY_DIR}/stage.stamp)
add_dependencies(pitchquiz web_stage)

set(web_dir "${CMAKE_SOURCE_DIR}/platform/web")
target_link_options(pitchquiz PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sMAX_WEBGL_VERSION=2
  # The runtime would turn on every WebGL extension the browser has as the context is made
  # (~0.4 ms each, 30-odd of them, all before the first frame); SDL's renderer draws with WebGL 1's
  # own features and needs none of them.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=0 -sENVIRONMENT=web
  "-sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,addRunDependency,removeRunDependency,ccall,UTF8ToString]"
  --js-library ${web_dir}/library.js
  # The page's side, in the order it runs: its parts, then the start that uses them (SHELL: keeps
  # CMake from folding the repeated option into one).
  "SHELL:--pre-js ${web_dir}/pre_storage.js" "SHELL:--pre-js ${web_dir}/pre_portraits.js"
  "SHELL:--pre-js ${web_dir}/pre_tab_lock.js" "SHELL:--pre-js ${web_dir}/pre_sound.js" "SHELL:--pre-js ${web_dir}/pre.js"
  --preload-file ${stage}@/)
set_property(TARGET pitchquiz APPEND PROPERTY LINK_DEPENDS ${web_dir}/pre.js ${web_dir}/pre_storage.js
  ${web_dir}/pre_portraits.js ${web_dir}/pre_tab_lock.js ${web_dir}/pre_sound.js ${web_dir}/library.js ${CMAKE_BINARY_DIR}/stage.stamp)

# The page's launch picture: the splash as the program's first frame draws it, drawn by the
# desktop build's renderer, which the page shows while the program downloads and compiles.
set(PITCHQUIZ_DESKTOP_GAME "" CACHE FILEPATH "The desktop build's program (build/pitchquiz), which draws the page's launch picture")
if(NOT PITCHQUIZ_DESKTOP_GAME OR NOT EXISTS "${PITCHQUIZ_DESKTOP_GAME}")
  message(FATAL_ERROR "pitchquiz: PITCHQUIZ_DESKTOP_GAME must name the desktop build's program (scripts/web/build.sh passes build/pitchquiz)")
endif()
add_custom_command(OUTPUT ${site}/launch.jpg
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/web/launch_picture.sh ${PITCHQUIZ_DESKTOP_GAME} ${CMAKE_SOURCE_DIR}/assets/scenes
          ${PITCHQUIZ_CONTENT_FROM} ${site}/launch.jpg
  DEPENDS ${stage_inputs} ${PITCHQUIZ_DESKTOP_GAME} ${CMAKE_SOURCE_DIR}/scripts/web/launch_picture.sh
  COMMENT "Drawing the page's launch picture")
add_custom_target(web_launch_picture ALL DEPENDS ${site}/launch.jpg)

# The manifest (copied again whenever it changes), and no leftover of an older layout.
configure_file(${web_dir}/manifest.webmanifest ${site}/manifest.webmanifest COPYONLY)
add_custom_command(TARGET pitchquiz POST_BUILD COMMAND ${CMAKE_COMMAND} -E rm -rf ${site}/players)

# Sealing, last: the program under names carrying its content's hash, the page (index.html) and
# the service worker (sw.js) naming that build's files (the page with its words in every language
# of po/LINGUAS, from the catalogues), and the precompressed copies (.br, .gz)
# of every text and program file (scripts/web/seal_site.js). It runs at every build and costs
# little when nothing changed (copies already made are kept).
find_program(PITCHQUIZ_NODE NAMES node nodejs REQUIRED)
add_custom_target(web_seal ALL
  COMMAND ${PITCHQUIZ_NODE} ${CMAKE_SOURCE_DIR}/scripts/web/seal_site.js ${CMAKE_BINARY_DIR}/link ${site} ${web_dir} ${CMAKE_SOURCE_DIR}/po
  DEPENDS ${web_dir}/index.html ${web_dir}/sw.js ${web_dir}/page_words.js ${CMAKE_SOURCE_DIR}/scripts/web/seal_site.js
          ${CMAKE_SOURCE_DIR}/scripts/web/page_texts.js
  COMMENT "Sealing the site (hashed names, service worker, compressed copies)"
  VERBATIM)
add_dependencies(web_seal pitchquiz web_launch_picture)
