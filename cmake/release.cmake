# The released form of ExportZOLT.dll (Windows build): its version resource, a stripped library
# with its debug information beside it, and the same bytes from every build of the same sources.
# Included from CMakeLists.txt after the ExportZOLT target is defined.

set(ZOLT_COPYRIGHT_HOLDER "Autorzy ExportZOLT" CACHE STRING "Holder named in the DLL's copyright text")
set(ZOLT_COPYRIGHT_YEAR 2026 CACHE STRING "Year named in the DLL's copyright text")

# The version resource: FileVersion and ProductVersion from project(VERSION), compiled by windres.
configure_file(${CMAKE_SOURCE_DIR}/shell/version.rc.in ${CMAKE_BINARY_DIR}/version.rc @ONLY)
target_sources(ExportZOLT PRIVATE ${CMAKE_BINARY_DIR}/version.rc)

# No build paths: file names in the debug information and in __FILE__ are relative to the source
# and build folders. No time stamps: the linker writes 0 in the PE header and export directory.
set(ZOLT_REPRODUCIBLE_FLAGS
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
    -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
target_compile_options(zolt_module_objects PRIVATE ${ZOLT_REPRODUCIBLE_FLAGS})
target_compile_options(ExportZOLT PRIVATE ${ZOLT_REPRODUCIBLE_FLAGS})
target_link_options(ExportZOLT PRIVATE -Wl,--no-insert-timestamp)

# Stripped library; its debug information goes to ExportZOLT.dll.debug, which the library names
# in its .gnu_debuglink section (with a checksum), so a debugger finds it beside the library.
# objcopy and strip would write the time of their run into the PE header without
# SOURCE_DATE_EPOCH; 0 keeps the linker's 0.
find_program(ZOLT_OBJCOPY NAMES ${CMAKE_OBJCOPY} i686-w64-mingw32-objcopy REQUIRED)
find_program(ZOLT_STRIP NAMES ${CMAKE_STRIP} i686-w64-mingw32-strip REQUIRED)
add_custom_command(TARGET ExportZOLT POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${ZOLT_OBJCOPY} --only-keep-debug ExportZOLT.dll ExportZOLT.dll.debug
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${ZOLT_STRIP} --strip-all ExportZOLT.dll
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${ZOLT_OBJCOPY} --add-gnu-debuglink=ExportZOLT.dll.debug ExportZOLT.dll
  WORKING_DIRECTORY $<TARGET_FILE_DIR:ExportZOLT>
  COMMENT "Stripping ExportZOLT.dll; debug information in ExportZOLT.dll.debug"
  VERBATIM)
