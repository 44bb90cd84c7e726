# The plug-in: its code is compiled once as an object library, linked into
# the module Kelvane.arx and into the unit tests. Adding a .cpp file to one
# of the plug-in's folders adds it to both.
set(KELVANE_SOURCES)
# Link order is static-initialisation order: the shell first.
foreach(folder shell boolean convert utilities resources)
  file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(SORT folder_sources)
  list(APPEND KELVANE_SOURCES ${folder_sources})
endforeach()

# The module's resources, compiled from its resource script.
kv_find_package(Python3 python3 COMPONENTS Interpreter)
set(KELVANE_RESOURCES ${CMAKE_BINARY_DIR}/generated/kelvane_resources.cpp)
add_custom_command(OUTPUT ${KELVANE_RESOURCES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/kvrc.py ${CMAKE_SOURCE_DIR}/resources/Kelvane.rc ${KELVANE_RESOURCES}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/kvrc.py ${CMAKE_SOURCE_DIR}/resources/Kelvane.rc ${CMAKE_SOURCE_DIR}/resources/resource.h
  VERBATIM)

add_library(kelvane_core OBJECT ${KELVANE_SOURCES})
# Only the module carries the resources: a test program is no module.
target_include_directories(kelvane_core PUBLIC
  ${CMAKE_SOURCE_DIR}/shell ${CMAKE_SOURCE_DIR}/utilities ${CMAKE_SOURCE_DIR}/convert
  ${CMAKE_SOURCE_DIR}/boolean ${CMAKE_SOURCE_DIR}/resources)
target_link_libraries(kelvane_core PUBLIC acad mfc win32 tvkgui opennurbs tvkgeo qdlib)
# Only acrxEntryPoint, acrxGetApiVersion and DllMain leave the module; no
# GNU unique symbols, which would keep the module mapped after its unload
# (and so its static objects alive). Clang makes no such symbols.
set_target_properties(kelvane_core PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_compile_options(kelvane_core PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)

add_library(Kelvane MODULE ${KELVANE_RESOURCES})
target_link_libraries(Kelvane PRIVATE kelvane_core)
set_target_properties(Kelvane PROPERTIES
  OUTPUT_NAME Kelvane PREFIX "" SUFFIX ".arx"
  LIBRARY_OUTPUT_DIRECTORY ${KV_BIN_DIR})
target_link_options(Kelvane PRIVATE -Wl,--no-undefined)
# The files the module finds beside itself.
add_custom_command(TARGET Kelvane POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/resources/Kelvane.mnu ${KV_BIN_DIR}/Kelvane.mnu
  VERBATIM)
