# `bench_gridpress_layout --job` run as the comparison runs it, on a table
# whose first climb name is 6,900 characters long: the layout warns that the
# table does not fit, and with no user to answer the job must still end, its
# PDF written and the warning on the error output.
#   cmake -DBENCH=<bench_gridpress_layout> -DWORK=<scratch folder> -P job_without_user.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=${WORK}/config XDG_DATA_HOME=${WORK}/data
        XDG_CACHE_HOME=${WORK}/cache HOME=${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} GRIDPRESS_BENCH_LONG_SALITA=6900 "${BENCH}" --table 40 "${WORK}"
                OUTPUT_VARIABLE db OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT EXISTS "${db}")
  message(FATAL_ERROR "the table was not made: ${rc} ${db}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} "${BENCH}" --job "${db}" "${WORK}/job.pdf"
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the job did not end well (${rc}): ${err}")
endif()
if(NOT EXISTS "${WORK}/job.pdf")
  message(FATAL_ERROR "the job wrote no PDF")
endif()
if(NOT err MATCHES "impaginazione errata")
  message(FATAL_ERROR "the layout's warning did not come: ${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
