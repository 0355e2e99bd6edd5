# The installer's list of what it installs, written from the zip's folder when the installer is made:
#   cmake -DFOLDER=<the zip's folder> -DOUT=<files.nsh> -P installer_files.cmake
# installer.nsi installs exactly these files, and its uninstaller removes exactly these, so neither ever
# touches a file of the user's that happens to sit in the same folder. Sorted, so the same folder gives the
# same list.
#   MAZEWALK_FILES DO:   !insertmacro DO "<path below the install folder>" "<its folder, or empty>"
#   MAZEWALK_FOLDERS DO: !insertmacro DO "<folder below the install folder>", deepest first
#   MAZEWALK_SIZE_KB:    what they take, in KiB rounded up (the uninstall entry's EstimatedSize)
if(NOT IS_DIRECTORY "${FOLDER}" OR NOT OUT)
  message(FATAL_ERROR "usage: cmake -DFOLDER=<the zip's folder> -DOUT=<files.nsh> -P installer_files.cmake")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${FOLDER}" "${FOLDER}/*")
list(SORT files)
set(text "; Made by installer_files.cmake from the zip's folder: what the installer installs.\n")
string(APPEND text "!macro MAZEWALK_FILES DO\n")
set(folders)
set(bytes 0)
foreach(file IN LISTS files)
  file(SIZE "${FOLDER}/${file}" size)
  math(EXPR bytes "${bytes} + ${size}")
  # NSIS's own quoting has no escape for these; the zip's names never hold them.
  if(file MATCHES "[\"$`]")
    message(FATAL_ERROR "installer_files.cmake: a name NSIS cannot quote: ${file}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  string(REPLACE "/" "\\" windows_file "${file}")
  string(REPLACE "/" "\\" windows_folder "${folder}")
  string(APPEND text "  !insertmacro \${DO} \"${windows_file}\" \"${windows_folder}\"\n")
  while(folder)
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
string(APPEND text "!macroend\n!macro MAZEWALK_FOLDERS DO\n")
list(REMOVE_DUPLICATES folders)
# Deepest first: a folder's own folders are emptied before it. Reverse order of the sorted list puts
# "a/b" before "a".
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" windows_folder "${folder}")
  string(APPEND text "  !insertmacro \${DO} \"${windows_folder}\"\n")
endforeach()
string(APPEND text "!macroend\n")
math(EXPR kib "(${bytes} + 1023) / 1024")
string(APPEND text "!define MAZEWALK_SIZE_KB ${kib}\n")
file(WRITE "${OUT}" "${text}")
