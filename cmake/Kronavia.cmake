# Helpers shared by the folders' CMakeLists.txt.

# A code folder builds one static library from every .cpp/.h beside its CMakeLists.txt
# (sub-folders with their own CMakeLists.txt are not taken).
#   kron_add_folder_library(<target> [LIBS <targets...>])
function(kron_add_folder_library target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# Every <name>_test.cpp in the calling folder of tests/ becomes its own test program
# <prefix>_<name>_test, linked with the given libraries and the common test main.
#   kron_add_tests(<prefix> LIBS <targets...>)
function(kron_add_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_helpers.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*_helpers.h)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    set(exe ${prefix}_${name})
    add_executable(${exe} ${src} ${helpers})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} kron_testsupport)
    target_compile_definitions(${exe} PRIVATE
      KRONAV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      KRONAV_BINARY_DIR="${CMAKE_BINARY_DIR}"
      KRONAV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software"
                 TIMEOUT 300)
  endforeach()
endfunction()

# A benchmark program from one source: kron_add_bench(<name> <source> LIBS <targets...>)
function(kron_add_bench name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
endfunction()
