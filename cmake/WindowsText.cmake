# Writes OUTPUT as a Windows text, with CR LF: either the text file INPUT,
# with @VERSION@ replaced by VERSION, or the manual page PAGE rendered by
# GROFF as plain UTF-8 text (no bold or underline by overstriking), with the
# register `windows` set, which chooses the page's Windows text.
#   cmake -DOUTPUT=... (-DINPUT=... | -DGROFF=... -DPAGE=...) -P WindowsText.cmake
cmake_policy(VERSION 3.25)
if(DEFINED PAGE)
  execute_process(COMMAND ${GROFF} -t -man -Tutf8 -P-cbou -rLL=78n -rwindows=1 ${PAGE}
                  OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
else()
  file(READ ${INPUT} text)
  string(REPLACE "@VERSION@" "${VERSION}" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
