# Writes OUTPUT as a Windows text, with CR LF: either the text file INPUT,
# with @VERSION@ replaced by VERSION, or the manual page PAGE rendered by
# GROFF as a plain UTF-8 document with a byte-order mark, after the
# preamble PREAMBLE, with the register `windows` set, which chooses the
# page's Windows text. A plain document has no bold or underline by
# overstriking, no word broken at a line end (HY=0), one continuous page
# (cR=1) and no man header or footer line, which are cut here: the man
# macros draw them on every device.
#   cmake -DOUTPUT=... (-DINPUT=... | -DGROFF=... -DPREAMBLE=... -DPAGE=...) -P WindowsText.cmake
cmake_policy(VERSION 3.25)
if(DEFINED PAGE)
  execute_process(COMMAND ${GROFF} -t -man -Tutf8 -P-cbou -rLL=78n -rcR=1 -rHY=0 -rwindows=1
                          ${PREAMBLE} ${PAGE}
                  OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
  # The header is the first line, TITLE(1) at both ends; the footer the
  # last, ending in TITLE(1); blank lines stand around both.
  set(title "[A-Z]+\\([1-9]\\)")
  if(NOT text MATCHES "^(${title}[^\n]*${title}\n\n*)(.*[^\n]\n)(\n*[^\n]*${title}\n)$")
    message(FATAL_ERROR "${PAGE}: groff gave no man header and footer to cut")
  endif()
  # UTF-8 with a byte-order mark, which every Windows editor reads as UTF-8.
  string(ASCII 239 187 191 bom)
  set(text "${bom}${CMAKE_MATCH_2}")
else()
  file(READ ${INPUT} text)
  string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
