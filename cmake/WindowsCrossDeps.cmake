# The Windows cross build (cmake/mingw-w64.cmake) takes its libraries from the prefix that
# scripts/windows/build-deps installs into: config files for GoogleTest, spdlog, fmt, yaml-cpp,
# pugixml, SDL2 and libcurl, headers for Asio and nlohmann-json; zlib from the toolchain's own root.
set(DREVANE_WINDOWS_DEPS "" CACHE PATH "Prefix that scripts/windows/build-deps installed into")
if(NOT IS_DIRECTORY "${DREVANE_WINDOWS_DEPS}/include")
  message(FATAL_ERROR "DREVANE_WINDOWS_DEPS must name the prefix of scripts/windows/build-deps")
endif()
list(APPEND CMAKE_PREFIX_PATH ${DREVANE_WINDOWS_DEPS})
list(APPEND CMAKE_FIND_ROOT_PATH ${DREVANE_WINDOWS_DEPS})
set(ZLIB_USE_STATIC_LIBS ON)

# Asio is found on the default include path on Debian; here that is the prefix's include folder.
include_directories(SYSTEM ${DREVANE_WINDOWS_DEPS}/include)
# Windows 10 is the oldest target; Asio wants the version stated.
add_compile_definitions(_WIN32_WINNT=0x0A00)
# Programs link statically, so that wine runs them without the toolchain's DLLs. g++ 12's
# libstdc++ defines type_info::operator== in two objects under gnu++23.
add_link_options(-static -Wl,--allow-multiple-definition)
