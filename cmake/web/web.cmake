# The web build: the engine, the game and the windowed app compiled with emscripten for WebGL 2,
# against the libraries cmake/web/build-deps made from Debian's sources (BREADSHOP_WEB_DEPS) and
# the header-only ones of the machine's -dev packages. No threads, no tests, no benchmarks.
set(BREADSHOP_WEB_DEPS "${CMAKE_BINARY_DIR}/../web-deps/prefix" CACHE PATH "Web libraries")
get_filename_component(WEB_DEPS "${BREADSHOP_WEB_DEPS}" ABSOLUTE)
set(BREADSHOP_WEB_OUT "${CMAKE_BINARY_DIR}/.." CACHE PATH "Where the page is written")

# Header-only libraries from the machine: each folder linked alone into one include root, so no
# other host header can reach the web compiler.
set(WEB_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${WEB_HOST_HEADERS})
foreach(folder glm nlohmann CLI stb)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${WEB_HOST_HEADERS}/${folder} SYMBOLIC)
endforeach()

# The compile and link options of every web object. JS exceptions: the prebuilt runtime of
# Debian's emscripten has them (its cache is frozen, so no wasm-exception runtime can be built).
set(WEB_FLAGS -fexceptions)
add_compile_options(${WEB_FLAGS} -Wno-deprecated-experimental-coroutine)
# Stand-ins for what the web toolchain lacks: <coroutine> (libc++ 13) and epoxy (WebGL 2).
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web/include)
add_link_options(${WEB_FLAGS})

add_library(Threads::Threads INTERFACE IMPORTED)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${WEB_HOST_HEADERS})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE ${WEB_HOST_HEADERS})
set(GLM_INCLUDE_DIR ${WEB_HOST_HEADERS})

add_library(box2d::box2d STATIC IMPORTED)
set_target_properties(box2d::box2d PROPERTIES IMPORTED_LOCATION ${WEB_DEPS}/lib/libbox2d.a
                      INTERFACE_INCLUDE_DIRECTORIES ${WEB_DEPS}/include)
set(RECAST_INCLUDE_DIR ${WEB_DEPS}/include/recastnavigation)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  string(TOUPPER ${lib} upper)
  string(REPLACE "DETOURCROWD" "DETOUR_CROWD" upper ${upper})
  string(REPLACE "DETOURTILECACHE" "DETOUR_TILE_CACHE" upper ${upper})
  set(${upper}_LIB ${WEB_DEPS}/lib/lib${lib}.a)
endforeach()

# SQLite on one thread, with no extension loading; its log's index stays in memory (see the
# store's exclusive locking), as the browser's file system has no shared memory.
add_library(breadshop_sqlite STATIC ${WEB_DEPS}/sqlite/sqlite3.c)
target_compile_definitions(breadshop_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
                           SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0)
target_compile_options(breadshop_sqlite PRIVATE -w)
target_include_directories(breadshop_sqlite PUBLIC ${WEB_DEPS}/sqlite)
add_library(SQLite::SQLite3 ALIAS breadshop_sqlite)

add_library(PkgConfig::SDL2 STATIC IMPORTED GLOBAL)
set_target_properties(PkgConfig::SDL2 PROPERTIES IMPORTED_LOCATION ${WEB_DEPS}/lib/libSDL2.a
                      INTERFACE_INCLUDE_DIRECTORIES ${WEB_DEPS}/include/SDL2)
# The renderer includes epoxy on the desktop; on the web the same calls are WebGL 2's.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY INTERFACE ${PROJECT_SOURCE_DIR}/cmake/web/include)
set(IMGUI_SOURCE ${WEB_DEPS}/imgui)
add_library(breadshop_imgui STATIC ${IMGUI_SOURCE}/imgui.cpp ${IMGUI_SOURCE}/imgui_draw.cpp
            ${IMGUI_SOURCE}/imgui_tables.cpp ${IMGUI_SOURCE}/imgui_widgets.cpp
            ${IMGUI_SOURCE}/backends/imgui_impl_opengl3.cpp)
target_include_directories(breadshop_imgui PUBLIC ${IMGUI_SOURCE} ${IMGUI_SOURCE}/backends)
target_compile_definitions(breadshop_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_compile_options(breadshop_imgui PRIVATE -w)
add_library(PkgConfig::IMGUI ALIAS breadshop_imgui)

enable_language(C)
add_compile_definitions(BREADSHOP_STORE_NO_THREADS=1)

add_subdirectory(engine)
add_subdirectory(game)
add_subdirectory(web)
