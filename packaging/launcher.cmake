# Writes the desktop launcher from talvo-desktop.in with the program and the bundled
# data folder it uses, each as one single-quoted shell word, so that a folder with
# blanks, quotes or dollar signs in its name stays one path.
function(talvo_shell_word out text)
  string(REPLACE "'" "'\\''" _quoted "${text}")
  set(${out} "'${_quoted}'" PARENT_SCOPE)
endfunction()

function(talvo_write_launcher output program bundled)
  talvo_shell_word(LAUNCH_PROGRAM "${program}")
  talvo_shell_word(LAUNCH_BUNDLED "${bundled}")
  # Written with file(WRITE), not configure_file: CMake lists configure_file's outputs in
  # its generated makefiles unquoted, which a path with quotes in it breaks.
  set(_template ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/talvo-desktop.in)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_template})
  file(READ ${_template} _text)
  string(CONFIGURE "${_text}" _text @ONLY)
  file(WRITE "${output}" "${_text}")
  file(CHMOD "${output}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                     WORLD_READ WORLD_EXECUTE)
endfunction()

# The program path as a desktop entry's Exec key wants it: in double quotes, with " ` $
# and \ escaped, when it holds a reserved character; then every backslash doubled, as
# the entry's string values read backslash escapes.
function(talvo_desktop_exec out path)
  set(_value "${path}")
  if(_value MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" _value "${_value}")
    set(_value "\"${_value}\"")
  endif()
  string(REPLACE "\\" "\\\\" _value "${_value}")
  set(${out} "${_value}" PARENT_SCOPE)
endfunction()
