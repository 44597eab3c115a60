# Runs one fuzz target a fixed number of inputs from a fixed seed, so that every machine explores the
# same inputs and CI gives the same answer everywhere. What else would make runs differ is switched off:
# inputs kept from an earlier run (new inputs go to a scratch folder emptied first), the timed re-reading
# of the corpus (-reload=0), and address randomisation, which changes pointer values the fuzzer compares
# and hashes (setarch -R, where the system allows it).
# Expects FUZZER, SCRATCH, CORPUS, RUNS and ARTIFACTS; MAX_LEN, when set, is the -max_len option.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(launcher)
find_program(SETARCH setarch)
if(SETARCH)
  execute_process(COMMAND ${SETARCH} -R true RESULT_VARIABLE no_randomisation OUTPUT_QUIET ERROR_QUIET)
  if(no_randomisation EQUAL 0)
    set(launcher ${SETARCH} -R)
  endif()
endif()
execute_process(
  COMMAND ${launcher} ${FUZZER} -runs=${RUNS} -seed=1 -reload=0 -rss_limit_mb=4096 ${MAX_LEN}
          -artifact_prefix=${ARTIFACTS}/ ${SCRATCH} ${CORPUS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the failing input is in ${ARTIFACTS}")
endif()
