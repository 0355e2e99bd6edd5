# Run by CPack (CPACK_POST_BUILD_SCRIPTS) once it has made the .deb, before it copies it out: makes the .deb
# again with Debian's dpkg-deb, from CPack's staged tree, control file and md5sums, with the Installed-Size
# that dpkg-gencontrol writes. CPack's own field adds up every staged path's st_size, folders included, and a
# folder's st_size is its file system's (4096 bytes on ext4, a few bytes per entry on tmpfs): the same source
# staged on two file systems gave two packages (317 and 227 KiB). CPack has no setting for the field, in
# 3.25 (Debian 12) or 3.31 (Debian 13), so the package is made where Debian's tools make one.
#
# Installed-Size, in KiB, by dpkg-gencontrol's rule (dpkg-dev 1.21 and 1.22, deb-substvars(5)): each regular
# file and symlink its own size rounded up to a KiB (a hard-linked file once, a symlink's size being its
# target's name), each folder and any other entry 1 KiB, the tree's root among them. Nothing in it depends on
# the file system, only on the names, the types and the contents' lengths.
#
# Everything else stays as CPack had it: the same control fields (only the size's value changes), the same
# md5sums, the staged modes, root as every entry's owner, gzip members, and every time SOURCE_DATE_EPOCH's
# (dpkg-deb writes it into the ar members and clamps the tar entries' to it; the entries are set to it first,
# as CPack wrote them).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()  # another generator's package (cpack -G TGZ, say) has no control file to make again
endif()
find_program(DPKG_DEB dpkg-deb REQUIRED)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set (script/package sets it to the last commit's time)")
endif()
list(LENGTH CPACK_PACKAGE_FILES packages)
if(NOT packages EQUAL 1 OR NOT CPACK_PACKAGE_FILES MATCHES "\\.deb$")
  message(FATAL_ERROR "Expected CPack to have made one .deb, not '${CPACK_PACKAGE_FILES}'")
endif()
set(staged ${CPACK_TEMPORARY_DIRECTORY})
foreach(file control md5sums)
  if(NOT EXISTS ${staged}/${file})
    message(FATAL_ERROR "CPack left no ${file} in '${staged}'")
  endif()
endforeach()

# The package's tree: the staged folders (usr/), without CPack's own control, md5sums and archives beside them.
set(root ${CPACK_TOPLEVEL_DIRECTORY}/dpkg-deb-tree)
file(REMOVE_RECURSE ${root})
file(MAKE_DIRECTORY ${root})
file(GLOB top_level LIST_DIRECTORIES true ${staged}/*)
set(folders)
foreach(entry ${top_level})
  if(IS_DIRECTORY ${entry} AND NOT IS_SYMLINK ${entry})
    list(APPEND folders ${entry})
  endif()
endforeach()
if(NOT folders)
  message(FATAL_ERROR "No staged folders in '${staged}'")
endif()
execute_process(COMMAND cp -a ${folders} ${root}/ COMMAND_ERROR_IS_FATAL ANY)

# dpkg-gencontrol's rule, over the tree before DEBIAN/ is in it: one line per entry (its type, its device and
# inode, its size in bytes; find's %s of a symlink is its target's length), summed by awk.
execute_process(COMMAND find ${root} -printf "%y %D:%i %s\\n"
                COMMAND awk [[$1 == "f" || $1 == "l" { if (!seen[$2]++) kib += int(($3 + 1023) / 1024); next }
                              { kib += 1 }
                              END { printf "%d\n", kib }]]
                OUTPUT_VARIABLE installed_size OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT installed_size MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "Installed-Size came out as '${installed_size}'")
endif()

# CPack's control file, but for the size (its last field, followed by an empty line, which goes).
file(READ ${staged}/control control)
string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n*$" "\nInstalled-Size: ${installed_size}\n" new_control
       "${control}")
if(new_control STREQUAL control OR NOT new_control MATCHES "\nInstalled-Size: ${installed_size}\n$")
  message(FATAL_ERROR "No Installed-Size field at the end of CPack's control file:\n${control}")
endif()
file(MAKE_DIRECTORY ${root}/DEBIAN)
file(WRITE ${root}/DEBIAN/control "${new_control}")
file(COPY_FILE ${staged}/md5sums ${root}/DEBIAN/md5sums)
# Modes of what this script made, whatever the caller's umask; the staged entries keep CPack's.
file(CHMOD ${root} ${root}/DEBIAN PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
           WORLD_READ WORLD_EXECUTE)
file(CHMOD ${root}/DEBIAN/control ${root}/DEBIAN/md5sums PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
execute_process(COMMAND find ${root} -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
                COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zgzip --build ${root} ${CPACK_PACKAGE_FILES}.new
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${CPACK_PACKAGE_FILES}.new ${CPACK_PACKAGE_FILES})
