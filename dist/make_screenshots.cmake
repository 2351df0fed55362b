# Makes the store screenshots from the virtual machine's snaps:
#   cmake -DPROGRAM=... -DDATA=... -DKEYS=... -DWORK=... -DENLARGE=... -DOUT=...
#         -P make_screenshots.cmake
# The game runs in the data folder with a fixed seed, music off and a drive C
# of its own; each snap is enlarged to the window's 960 x 720.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/drive_c/zentrova/quorblex ${OUT})
file(WRITE ${WORK}/drive_c/zentrova/quorblex/quorblex.cfg "sound=\r\noff\r\n")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QUORBLEX_MACHINE=virtual QUORBLEX_KEYS=${KEYS}
          QUORBLEX_CAPTURE=${WORK}/capture QUORBLEX_DRIVE_C=${WORK}/drive_c QUORBLEX_SEED=1
          QUORBLEX_DATA=${DATA} ASAN_OPTIONS=detect_leaks=0 ${PROGRAM}
  WORKING_DIRECTORY ${DATA}
  RESULT_VARIABLE status)
if(NOT status EQUAL 250)
  message(FATAL_ERROR "the screenshot run ended with ${status}, not at the script's end (250)")
endif()
foreach(name title playfield)
  execute_process(COMMAND ${ENLARGE} ${WORK}/capture/${name}.png ${OUT}/${name}.png 960 720
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot enlarge the snap ${name}")
  endif()
endforeach()
