# Fails when a source in FOLDER includes forms, widgets, players or the lecture's screens.
# The interpreter (script/) stays free of them: screens call the interpreter, never the
# reverse. Run by the build of kron_script and by CTest.
#   cmake -DFOLDER=<folder> [-DSTAMP=<file touched on success>] -P check_no_widgets.cmake
if(NOT FOLDER)
  message(FATAL_ERROR "check_no_widgets: FOLDER is not set")
endif()
file(GLOB sources ${FOLDER}/*.cpp ${FOLDER}/*.h)
set(forbidden "[<\"](platform/(forms|fx|media)/|controls/|lecture/|[a-z_]+/fr_[a-z0-9_]*\\.h|Qt(Widgets|MultimediaWidgets|Multimedia)|Q(Widget|Label|Application|Dialog|MessageBox|PushButton|MainWindow|MediaPlayer)[>\"])")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "${forbidden}")
      list(APPEND found "${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "The interpreter includes forms or widgets:\n  ${lines}\n"
                      "Put screen and player code in lecture/ and reach it through script/lecture_side.h.")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
