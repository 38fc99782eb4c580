# Every shell script of the repository passes shellcheck: those named *.sh anywhere but in
# build and output folders, and .ci/run.
find_program(CARPET_SHELLCHECK NAMES shellcheck REQUIRED)
file(GLOB carpet_top_entries LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/*)
set(carpet_scripts ${PROJECT_SOURCE_DIR}/.ci/run)
foreach(entry IN LISTS carpet_top_entries)
  if(entry MATCHES "^(build|dist|node_modules|\\.git)$")
    continue()
  endif()
  set(path ${PROJECT_SOURCE_DIR}/${entry})
  if(IS_DIRECTORY ${path})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${path}/*.sh)
    list(APPEND carpet_scripts ${found})
  elseif(entry MATCHES "\\.sh$")
    list(APPEND carpet_scripts ${path})
  endif()
endforeach()
# The bash completions are sourced, not run, and have no .sh of their own.
file(GLOB carpet_completions CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/completion/*.bash)
list(APPEND carpet_scripts ${carpet_completions})
list(SORT carpet_scripts)
add_test(NAME shellcheck COMMAND ${CARPET_SHELLCHECK} --external-sources ${carpet_scripts})
