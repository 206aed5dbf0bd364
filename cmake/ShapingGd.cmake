# The GD library that the sample is drawn with, as the target quibrongd.
#
# By default a static GD built from the Debian source package of the libgd2 installed on this
# machine (scripts/fetch-gd-source, which fetches it once into .cache/gd/), configured with
# libraqm so that gdImageStringFT shapes its text (Arabic joined and right to left, Hebrew points
# on their letters, Indic conjuncts), and with PNG and FreeType only: nothing the viewer does not
# use. It is compiled with this build's compilers, flags, sanitizers and fuzzer coverage.
#
# With QUIBRON_SYSTEM_GD the system's shared libgd is linked instead: Debian's is built without
# libraqm, so it draws one character after another, unshaped.
option(QUIBRON_SYSTEM_GD "Link the system's libgd (draws text unshaped) instead of a shaping GD" OFF)

if(QUIBRON_SYSTEM_GD)
    pkg_check_modules(GD REQUIRED IMPORTED_TARGET gdlib)
    add_library(quibrongd INTERFACE)
    target_link_libraries(quibrongd INTERFACE PkgConfig::GD)
    return()
endif()

set(QUIBRON_GD_SOURCE "" CACHE PATH
    "GD's source tree (Debian's source package, patches applied); found or fetched by scripts/fetch-gd-source when empty")
set(quibron_gd_source "${QUIBRON_GD_SOURCE}")
if(NOT quibron_gd_source)
    execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/fetch-gd-source"
                    OUTPUT_VARIABLE quibron_gd_source OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE quibron_gd_fetch)
    if(NOT quibron_gd_fetch EQUAL 0)
        message(FATAL_ERROR "The GD source is missing and could not be fetched: run scripts/fetch-gd-source (or configure with -DQUIBRON_SYSTEM_GD=ON for the system's unshaped GD)")
    endif()
endif()
if(NOT EXISTS "${quibron_gd_source}/src/gdft.c")
    message(FATAL_ERROR "No GD source in ${quibron_gd_source}: run scripts/fetch-gd-source")
endif()
message(STATUS "Shaping GD from ${quibron_gd_source}")

pkg_check_modules(RAQM REQUIRED IMPORTED_TARGET raqm)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)

# The flags this build gives its own code, for C as well: the build type's, the warnings, and
# the sanitizers or the fuzzer's coverage (CMAKE_C_FLAGS holds the hardening flags of a package
# build).
set(quibron_gd_flags "-Wall -Wextra -fPIC")
if(QUIBRON_SANITIZE)
    string(APPEND quibron_gd_flags " -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
endif()
if(QUIBRON_FUZZ)
    string(APPEND quibron_gd_flags " -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
endif()
set(quibron_gd_build_type "${CMAKE_BUILD_TYPE}")
if(NOT quibron_gd_build_type)
    set(quibron_gd_build_type Release)
endif()
string(TOUPPER "${quibron_gd_build_type}" quibron_gd_config)

set(quibron_gd_binary "${CMAKE_CURRENT_BINARY_DIR}/gd")
set(quibron_gd_library "${quibron_gd_binary}/Bin/${CMAKE_STATIC_LIBRARY_PREFIX}gd${CMAKE_STATIC_LIBRARY_SUFFIX}")
# Only the static library is built; GD's programs and tests are not.
if(CMAKE_GENERATOR MATCHES "Make")
    set(quibron_gd_build_command "$(MAKE)" gd_static)
else()
    set(quibron_gd_build_command "${CMAKE_COMMAND}" --build "${quibron_gd_binary}" --target gd_static)
endif()

include(ExternalProject)
ExternalProject_Add(quibrongdbuild
    SOURCE_DIR "${quibron_gd_source}"
    BINARY_DIR "${quibron_gd_binary}"
    CMAKE_ARGS
        "-DCMAKE_BUILD_TYPE=${quibron_gd_build_type}"
        "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}"
        "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
        "-DCMAKE_C_FLAGS=${CMAKE_C_FLAGS} ${quibron_gd_flags}"
        "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS} ${quibron_gd_flags}"
        "-DCMAKE_C_FLAGS_${quibron_gd_config}=${CMAKE_C_FLAGS_${quibron_gd_config}}"
        "-DCMAKE_CXX_FLAGS_${quibron_gd_config}=${CMAKE_CXX_FLAGS_${quibron_gd_config}}"
        -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_TEST=OFF
        -DENABLE_RAQM=1 -DENABLE_PNG=1 -DENABLE_FREETYPE=1
        -DENABLE_JPEG=0 -DENABLE_TIFF=0 -DENABLE_WEBP=0 -DENABLE_AVIF=0 -DENABLE_HEIF=0
        -DENABLE_XPM=0 -DENABLE_LIQ=0 -DENABLE_ICONV=0 -DENABLE_FONTCONFIG=0
        -DENABLE_GD_FORMATS=0 -DENABLE_CPP=0
    BUILD_COMMAND ${quibron_gd_build_command}
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${quibron_gd_library}"
    # GD's own compile output (its warnings included) goes to logs under gd/../quibrongdbuild-prefix,
    # shown only when a step fails.
    LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)

add_library(quibrongd STATIC IMPORTED GLOBAL)
set_target_properties(quibrongd PROPERTIES
    IMPORTED_LOCATION "${quibron_gd_library}"
    INTERFACE_INCLUDE_DIRECTORIES "${quibron_gd_source}/src"
    INTERFACE_COMPILE_DEFINITIONS QUIBRON_SHAPING_GD)
target_link_libraries(quibrongd INTERFACE PkgConfig::RAQM PNG::PNG ZLIB::ZLIB Freetype::Freetype m)
add_dependencies(quibrongd quibrongdbuild)
