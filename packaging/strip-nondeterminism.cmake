# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the package's staged tree before it is packed: Debian's
# strip-nondeterminism, as dh_strip_nondeterminism runs it on every Debian package, so that a time or an order
# a tool wrote into a file it knows (gzip, PNG, zip, ar...) is the source's own. Times become
# SOURCE_DATE_EPOCH's, which script/package always sets.
find_program(STRIP_NONDETERMINISM strip-nondeterminism REQUIRED)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not set (script/package sets it to the last commit's time)")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
if(NOT staged)
  message(FATAL_ERROR "No staged files under '${CPACK_TEMPORARY_DIRECTORY}'")
endif()
execute_process(COMMAND ${STRIP_NONDETERMINISM} --timestamp $ENV{SOURCE_DATE_EPOCH} ${staged}
                COMMAND_ERROR_IS_FATAL ANY)
