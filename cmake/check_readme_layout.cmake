# Fails when the README's Layout names a folder that the tree does not have, and when the
# run command would build other than the programs it installs (tests and benchmarks belong
# to test.sh).
#   cmake -DSOURCE=<source folder> -P check_readme_layout.cmake
file(READ ${SOURCE}/README.md readme)
string(REGEX MATCH "## Layout\n(.*)\n## " layout "${readme}")
string(REGEX MATCHALL "`[a-z0-9_/]+/`" folders "${CMAKE_MATCH_1}")
if(NOT folders)
  message(FATAL_ERROR "README: no folders found in the Layout section")
endif()
set(missing "")
foreach(f IN LISTS folders)
  string(REPLACE "`" "" f "${f}")
  if(NOT IS_DIRECTORY ${SOURCE}/${f})
    list(APPEND missing ${f})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "README Layout names folders that do not exist: ${missing}")
endif()
# The run command builds the programs the first start installs (the remover among them,
# for the menu's removal item) and nothing of the tests or benchmarks.
file(STRINGS ${SOURCE}/scripts/run.sh build_lines REGEX "scripts/build.sh")
if(NOT build_lines MATCHES "build.sh kronav32 Kronavru remover$")
  message(FATAL_ERROR "scripts/run.sh does not build just the programs it installs: ${build_lines}")
endif()
