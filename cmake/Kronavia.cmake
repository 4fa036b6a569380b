# Helpers shared by the folders' CMakeLists.txt.
#
# Build shape: every code folder compiles its sources once into an object library, and all
# of them make one shared library, libkronavia.so (kronav32, kronrun, the tests and the
# benchmarks link it): a hundred test programs link one library instead of static copies
# of everything, which made linking the larger part of a first build. A folder's LIBS name
# only the floors below it (cmake/floors.txt; cmake/check_links.sh checks the objects).

# Qt modules a code folder may include; every object library gets all of them, so that the
# folders compile with the same definitions and share one precompiled header.
set(KRON_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Multimedia Qt6::MultimediaWidgets
    Qt6::Network Qt6::PrintSupport)

# Headers most sources include, parsed once (precompiled) instead of once a source.
set(KRON_PCH_HEADERS
    <QString> <QStringList> <QByteArray> <QHash> <QList> <QVariant> <QObject> <QPointer>
    <QDir> <QFile> <QFileInfo> <QElapsedTimer> <QImage> <QPainter> <QColor> <QFont>
    <QWidget> <QApplication>
    <algorithm> <array> <cmath> <cstdint> <functional> <memory> <vector>)
set(KRON_TEST_PCH_HEADERS ${KRON_PCH_HEADERS} <QTest> <gtest/gtest.h> <gmock/gmock.h>)

# The object library that compiles the precompiled header the code folders reuse.
function(kron_add_pch_owner)
  add_library(kron_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch_owner.cpp)
  target_link_libraries(kron_pch PUBLIC ${KRON_QT_LIBS})
  target_precompile_headers(kron_pch PRIVATE ${KRON_PCH_HEADERS})
  # The flags of the code folders, which reuse this header (kron_add_folder_library).
  set_target_properties(kron_pch PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# A code folder's library from every .cpp/.h beside its CMakeLists.txt (sub-folders with
# their own CMakeLists.txt are not taken). <target> is what consumers link: it brings
# libkronavia.so, the include root and the LIBS; the sources compile in <target>_objects.
#   kron_add_folder_library(<target> [LIBS <targets...>])
function(kron_add_folder_library target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # Our own folders' libraries are all inside libkronavia.so; outside ones (blkcode32,
  # libzip ...) are linked by the objects that use them.
  set(outside)
  foreach(lib IN LISTS ARG_LIBS)
    if(NOT lib MATCHES "^kron_")
      list(APPEND outside ${lib})
    endif()
  endforeach()
  add_library(${target}_objects OBJECT ${sources})
  target_include_directories(${target}_objects PUBLIC ${CMAKE_SOURCE_DIR})
  # KRON_FOLDER_<FOLDER> (KRON_FOLDER_SHELL for shell/): a folder's writable_state.h
  # compiles only in its own folder, so another folder reaches that state const.
  target_compile_definitions(${target}_objects PRIVATE KRON_FOLDER_$<UPPER_CASE:$<MAKE_C_IDENTIFIER:${folder}>>)
  target_link_libraries(${target}_objects PUBLIC ${KRON_QT_LIBS} ${outside})
  target_precompile_headers(${target}_objects REUSE_FROM kron_pch)
  # Inline member functions are not exported: each exported symbol that the library's own
  # tables point to is one more lookup of the dynamic loader in kronav32's start-up
  # (some six hundred of them). Nobody compares their addresses across libraries, and their
  # static variables stay exported, one for all.
  set_target_properties(${target}_objects PROPERTIES VISIBILITY_INLINES_HIDDEN ON)
  set_property(GLOBAL APPEND PROPERTY KRON_FOLDER_OBJECTS ${target}_objects)

  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} INTERFACE kronavia ${ARG_LIBS})
endfunction()

# libkronavia.so from every folder's objects; called once all code folders are added.
function(kron_add_shared_library)
  get_property(objects GLOBAL PROPERTY KRON_FOLDER_OBJECTS)
  add_library(kronavia SHARED)
  target_link_libraries(kronavia PRIVATE ${objects})
  target_link_libraries(kronavia PUBLIC ${KRON_QT_LIBS})
  set_target_properties(kronavia PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  # Its calls of its own functions are bound here, not looked up by the dynamic loader
  # in the program's start-up (docs/ARCHITECTURE.md).
  target_link_options(kronavia PRIVATE LINKER:-Bsymbolic-functions)
endfunction()

# A module (platform/runtime/modules.h): a library that the program loads on first use from
# the folder of libkronavia.so, lib<name>.so in the build's lib/ beside it. It uses the
# program's code in libkronavia.so and the outside libraries given, which only it needs.
#   kron_add_module(<name> SOURCES <files...> LIBS <targets...>)
function(kron_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE kronavia ${ARG_LIBS})
  # Only what the module's own code uses: Qt's other modules come with libkronavia.so's
  # link interface and must not be loaded with it.
  target_link_options(${name} PRIVATE LINKER:--as-needed)
  set_target_properties(${name} PROPERTIES PREFIX "lib" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
                        BUILD_RPATH "$ORIGIN")
  set_property(GLOBAL APPEND PROPERTY KRON_MODULES ${name})
endfunction()

# Every <name>_test.cpp in the calling folder of tests/ becomes its own test program
# <prefix>_<name>_test, linked with the given libraries and the common test main. The
# folder's *_helpers.cpp compile once for all of them; the first program compiles the
# precompiled header (Qt, GoogleTest) that the others reuse.
#   kron_add_tests(<prefix> LIBS <targets...>)
function(kron_add_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_helpers.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*_helpers.h)
  set(definitions
      KRONAV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      KRONAV_BINARY_DIR="${CMAKE_BINARY_DIR}"
      KRONAV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  set(helper_objects)
  if(helpers)
    # An object library, not a static one: a helper that only sets the folder's screen
    # (KRON_FIXED_TEST_SCREEN) is referenced by nobody and must still be linked.
    set(helper_objects ${prefix}_test_helpers)
    add_library(${helper_objects} OBJECT ${helpers})
    target_link_libraries(${helper_objects} PUBLIC ${ARG_LIBS} kron_testsupport)
    target_compile_definitions(${helper_objects} PRIVATE ${definitions})
  endif()
  list(LENGTH tests count)
  set(pch_owner)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    set(exe ${prefix}_${name})
    add_executable(${exe} ${src})
    # A test source holds no Q_OBJECT class (one that needs it goes into the folder's
    # *_helpers.h, which moc reads): without moc a program saves a scan, an empty moc
    # file's compile and its share of the link, over a hundred times.
    set_target_properties(${exe} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} kron_testsupport ${helper_objects})
    target_compile_definitions(${exe} PRIVATE ${definitions})
    # The code under test is optimised as in the product; the test's own code gains
    # nothing from -O2 but a quarter more compile time.
    target_compile_options(${exe} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
    # A precompiled header pays off from a few programs on; those of one folder share
    # every compile flag, so one compiled header serves them all.
    if(count GREATER 2)
      if(pch_owner)
        target_precompile_headers(${exe} REUSE_FROM ${pch_owner})
      else()
        target_precompile_headers(${exe} PRIVATE ${KRON_TEST_PCH_HEADERS})
        set(pch_owner ${exe})
      endif()
    endif()
    # Labels for a part of the suite: "x" runs programs on an X server of its own,
    # "run" runs programs as children and waits in real time, "unit" is the rest (about a
    # minute in all: ctest -L unit).
    # A program on X plays whole lectures in their own time, which a machine busy with
    # four times its cores stretches past five minutes.
    set(timeout 300)
    if(name MATCHES "(^|_)x_")
      set(label x)
      set(timeout 900)
    elseif(name MATCHES "_run_test$")
      set(label run)
    else()
      set(label unit)
    endif()
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      # One value each: a list value would be split into further names and values.
      PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT ${timeout} LABELS ${label}
      # The suite's own temporary folder, checked empty after the run (tests/CMakeLists.txt).
      ENVIRONMENT_MODIFICATION TMPDIR=set:${KRON_TEST_TMPDIR} FIXTURES_REQUIRED kron_tmpdir)
  endforeach()
endfunction()

# A benchmark program from one source: kron_add_bench(<name> <source> LIBS <targets...>)
function(kron_add_bench name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF) # no Q_OBJECT in a bench's source
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
  add_dependencies(${name} kron_modules)
endfunction()
