# The engine, the game and the test programs compile as unity builds: each batch of sources is one
# compiler run, so the headers every source includes are parsed, and their inline code compiled, once a
# batch instead of once a file. That is most of the build's time under the sanitizers.
#
# Sources in one batch share one translation unit, so file-local names (constants and helpers in
# anonymous namespaces) must not clash. A source whose local names clash with another's is built on
# its own: list it after SKIP. Batches change when files are added, so a new file can bring a clash to
# light in an unrelated one; the compiler names both. CC_UNITY_BUILD=OFF builds every source alone.
option(CC_UNITY_BUILD "Build the engine, the game and the tests as unity builds" ON)

# cc_unity_build(<target> BATCH <sources per run> SKIP <sources relative to the target's folder>...)
function(cc_unity_build target)
  cmake_parse_arguments(PARSE_ARGV 1 unity "" "BATCH" "SKIP")
  if(NOT CC_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${unity_BATCH})
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source ${unity_SKIP})
    set_source_files_properties(${dir}/${source} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
