# The inputs and outputs that add_console_program is given, written into
# the build tree as the programs' own CP866 bytes for the checks that every
# program gets alike: the fault sweeps, the memory limits, the relations and
# the packages' sample passes. Included by the top-level CMakeLists.txt.

find_program(ICONV iconv)

# Writes the UTF-8 `text` to `file` as CP866, each LF as CR LF if `line_ends`
# is CRLF; `text` must have only characters that CP866 has.
function(write_program_text file text line_ends)
  if(line_ends STREQUAL "CRLF")
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  file(WRITE ${file}.utf8 "${text}")
  if(NOT ICONV)
    message(FATAL_ERROR "iconv is needed to write ${file} (glibc's iconv, package libc-bin)")
  endif()
  execute_process(COMMAND ${ICONV} -f UTF-8 -t CP866 ${file}.utf8
                  OUTPUT_FILE ${file} RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${file}: the text is not CP866 in UTF-8: ${error}")
  endif()
  file(REMOVE ${file}.utf8)
endfunction()

# The keywords of add_console_program that write_program_data takes.
set(PROGRAM_DATA_VALUES SAMPLE_INPUT SAMPLE_OUTPUT SWEEP_INPUT FAILING_INPUT OUT_OF_MEMORY_INPUT
    OUT_OF_MEMORY_BYTES)
set(PROGRAM_DATA_LISTS RELATIONS)

# Writes the texts of program `name`, its caller's ARG_ values of the
# keywords above, into programs/NAME/ of the build tree and keeps what the
# checks need beside them as global properties:
#   sample.in, sample.out  SAMPLE_INPUT typed and SAMPLE_OUTPUT printed (LF
#                          standing for CR LF) by a short pass;
#   sweep.in               SWEEP_INPUT, a whole run that the fault sweeps
#                          disturb call by call;
#   failing.in             FAILING_INPUT, a run that ends with a report; without
#                          it the run has a folder as its input, whose read fails;
#   out-of-memory.in       OUT_OF_MEMORY_INPUT, repeated to OUT_OF_MEMORY_BYTES
#                          bytes if given: an input whose run must run out of
#                          memory under the limit that the sample pass fits in.
# RELATIONS names the relations of tests/relations/relations.sh that hold
# for the program's input (cut, the default, holds for every program).
function(write_program_data name)
  foreach(required SAMPLE_INPUT SAMPLE_OUTPUT SWEEP_INPUT OUT_OF_MEMORY_INPUT)
    if(NOT DEFINED ARG_${required})
      message(FATAL_ERROR "add_console_program(${name}) needs ${required}")
    endif()
  endforeach()
  set(folder ${PROJECT_BINARY_DIR}/programs/${name})
  write_program_text(${folder}/sample.in "${ARG_SAMPLE_INPUT}" LF)
  write_program_text(${folder}/sample.out "${ARG_SAMPLE_OUTPUT}" CRLF)
  write_program_text(${folder}/sweep.in "${ARG_SWEEP_INPUT}" LF)
  write_program_text(${folder}/out-of-memory.in "${ARG_OUT_OF_MEMORY_INPUT}" LF)
  if(DEFINED ARG_FAILING_INPUT)
    write_program_text(${folder}/failing.in "${ARG_FAILING_INPUT}" LF)
    set(failing ${folder}/failing.in)
  else()
    file(REMOVE ${folder}/failing.in)
    set(failing ${folder})
  endif()
  if(NOT ARG_RELATIONS)
    set(ARG_RELATIONS cut)
  endif()
  if(NOT ARG_OUT_OF_MEMORY_BYTES)
    file(SIZE ${folder}/out-of-memory.in ARG_OUT_OF_MEMORY_BYTES)
  endif()
  set_property(GLOBAL PROPERTY CONSOLE_PROGRAM_DATA_${name} ${folder})
  set_property(GLOBAL PROPERTY CONSOLE_PROGRAM_FAILING_${name} ${failing})
  set_property(GLOBAL PROPERTY CONSOLE_PROGRAM_RELATIONS_${name} ${ARG_RELATIONS})
  set_property(GLOBAL PROPERTY CONSOLE_PROGRAM_OUT_OF_MEMORY_BYTES_${name}
               ${ARG_OUT_OF_MEMORY_BYTES})
endfunction()
