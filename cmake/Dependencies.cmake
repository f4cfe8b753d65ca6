# Finds the Debian packages the layers build on. Packages that ship no CMake
# or pkg-config files (oscpack, FreeImage) are found by hand.
find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.9 REQUIRED)
find_package(glm REQUIRED)
find_package(Freetype REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(GLFW3 REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)

find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY NAMES freeimage REQUIRED)
add_library(orvane_freeimage INTERFACE)
target_include_directories(orvane_freeimage SYSTEM INTERFACE ${FREEIMAGE_INCLUDE_DIR})
target_link_libraries(orvane_freeimage INTERFACE ${FREEIMAGE_LIBRARY})

find_path(UTFCPP_INCLUDE_DIR utf8.h PATH_SUFFIXES utf8cpp REQUIRED)
add_library(orvane_utfcpp INTERFACE)
target_include_directories(orvane_utfcpp SYSTEM INTERFACE ${UTFCPP_INCLUDE_DIR})
