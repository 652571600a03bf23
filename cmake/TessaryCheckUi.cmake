# tessary_check_ui(<folder>): the widgets under <folder> make no store and start no load. What gives one
# away here: constructing a type named …Store, or calling load…() or reload…() on something named as a
# store or a model. A picture or a web page loading what it shows is no such load; the check that knows
# them apart by type is scripts/check-tidy.sh. A widget that needs data is handed it by its screen; a
# widget's input goes back to the screen, which loads.
# Run as a script (cmake -DFOLDER=<folder> -P TessaryCheckUi.cmake) it is the test that catches an edit
# made after configuring.
set(TESSARY_UI_FORBIDDEN "new [A-Za-z_]*Store *[({]|make_(unique|shared)<[A-Za-z_:]*Store>|(store|model|Store|Model)[A-Za-z_]*(\\(\\))?(->|\\.)(re)?load([A-Z][A-Za-z]*)?\\(")
function(tessary_check_ui folder)
  file(GLOB_RECURSE sources ${folder}/*.cpp ${folder}/*.h)
  foreach(source ${sources})
    file(STRINGS ${source} found REGEX "${TESSARY_UI_FORBIDDEN}")
    if(found)
      list(GET found 0 line)
      string(STRIP "${line}" line)
      message(FATAL_ERROR "${source}: a widget makes a store or starts a load (${line}); its screen outside ui/ does that")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  tessary_check_ui(${FOLDER})
endif()
