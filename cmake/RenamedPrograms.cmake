# Copies of the Windows build whose names test the module name of the error
# report: made by the cross build (tests/windows/) and run by the Linux
# build's wine tests (tests/e2e/). Each is a path below the cross build's
# folder `names/` and the program it copies.
# A name outside the ANSI code page of an English system.
set(RENAMED_CYRILLIC "тест.exe")
# Double-byte letters on a Japanese system, one of which straddles the
# report's 128th byte, whether the report is counted in its ANSI or its UTF-8 bytes.
string(REPEAT "日" 48 letters)
set(RENAMED_JAPANESE "a${letters}.exe")
# The C1 controls CSI (U+009B) and NEL (U+0085), which a Windows name may
# hold and a console that follows them would take as commands.
string(ASCII 194 155 csi)
string(ASCII 194 133 nel)
set(RENAMED_C1 "a${csi}2J${nel}b.exe")
# A path longer than MAX_PATH.
string(REPEAT "d" 100 folder)
set(RENAMED_LONG_PATH "${folder}/${folder}/${folder}/pairmask.exe")
set(RENAMED_PROGRAMS
  "${RENAMED_CYRILLIC}:rootmax" "${RENAMED_JAPANESE}:pairmask" "${RENAMED_C1}:rootmax"
  "${RENAMED_LONG_PATH}:pairmask")
