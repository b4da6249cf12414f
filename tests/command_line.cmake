# The project's command as a user meets it: cmake -DSOURCE_DIR=... -P tests/command_line.cmake.
# --help (and help) lists every command on a line of its own and exits 0; every command takes
# --help, says what it does and builds nothing; an unknown command or option exits 2 with the list.
set(command "${SOURCE_DIR}/lumenvista")
set(problems "")
macro(problem text)
  string(APPEND problems "  ${text}\n")
endmacro()

function(run_command result_var output_var)
  execute_process(COMMAND "${command}" ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err
    TIMEOUT 30)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${out}${err}" PARENT_SCOPE)
endfunction()

set(commands preview play test bench package fuzz soak help)
foreach(asked --help help -h)
  run_command(result out ${asked})
  if(NOT result EQUAL 0)
    problem("'lumenvista ${asked}' exits with ${result}, not 0")
  endif()
  foreach(name IN LISTS commands)
    if(NOT out MATCHES "\n  ${name} [^\n]+")
      problem("'lumenvista ${asked}' has no line for ${name}")
    endif()
  endforeach()
endforeach()

# Each command's own help. The tools' help comes from the built tools; without them the command
# would build first, which a test must not start.
set(asked test bench package fuzz soak)
if(EXISTS "${SOURCE_DIR}/build/desktop/world/lumenvista-preview" AND
   EXISTS "${SOURCE_DIR}/build/desktop/world/lumenvista-play")
  list(APPEND asked preview play)
endif()
foreach(name IN LISTS asked)
  run_command(result out ${name} --help)
  if(NOT result EQUAL 0 OR NOT out MATCHES "usage: [^\n]*${name}")
    problem("'lumenvista ${name} --help' exits with ${result} or prints no usage: ${out}")
  endif()
endforeach()
run_command(result out package --preset no-such-look)
if(NOT result EQUAL 2 OR NOT out MATCHES "no preset 'no-such-look'.*cinematic")
  problem("'lumenvista package --preset no-such-look' does not list the presets: ${out}")
endif()

run_command(result out jump)
if(NOT result EQUAL 2 OR NOT out MATCHES "unknown command 'jump'.*\n  preview ")
  problem("'lumenvista jump' exits with ${result}, not 2 with the list of commands: ${out}")
endif()
run_command(result out package --colour)
if(NOT result EQUAL 2 OR NOT out MATCHES "unknown option --colour.*usage: ./lumenvista package")
  problem("'lumenvista package --colour' exits with ${result}, not 2 with its usage: ${out}")
endif()

if(problems)
  message(FATAL_ERROR "the lumenvista command:\n${problems}")
endif()
