# Run by the install before it puts anything in place: notes the folders of
# the install that are not there yet (FOLDERS, relative to the prefix, and
# every folder above them up to the prefix), so that the uninstall removes
# the folders the install made, and only those, once they are empty.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
# An install of one component keeps its own notes, as CMake keeps its own
# manifest for it.
if(CMAKE_INSTALL_COMPONENT)
  set(notes "${BUILD}/install_folders_${CMAKE_INSTALL_COMPONENT}.txt")
else()
  set(notes "${BUILD}/install_folders.txt")
endif()
set(made)
if(EXISTS "${notes}")
  file(STRINGS "${notes}" made)
endif()
foreach(folder ${FOLDERS})
  set(path "${prefix}/${folder}")
  while(NOT path STREQUAL "/" AND NOT path STREQUAL "")
    if(NOT EXISTS "${path}")
      list(APPEND made "${path}")
    endif()
    if(path STREQUAL prefix)
      break()
    endif()
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" text)
file(WRITE "${notes}" "${text}\n")
