# The contract probe (probe/contract_probe.cpp): a library built by clang for the MSVC ABI and
# linked by lld-link against mingw-w64's import libraries, without a C run-time of its own. It
# sits in the Windows build folder beside zolt-host.exe, which loads it under --probe.
find_program(ZOLT_PROBE_CLANG NAMES clang clang-14 REQUIRED)
find_program(ZOLT_PROBE_LLD_LINK NAMES lld-link lld-link-14 REQUIRED)
set(ZOLT_MINGW_LIB_DIR ${CMAKE_FIND_ROOT_PATH}/lib)
set(ZOLT_PROBE_SOURCE ${CMAKE_SOURCE_DIR}/probe/contract_probe.cpp)
set(ZOLT_PROBE_OBJECT ${CMAKE_BINARY_DIR}/probe/contract_probe.obj)
set(ZOLT_PROBE_DLL ${CMAKE_BINARY_DIR}/ZoltProbe.dll)
add_custom_command(
  OUTPUT ${ZOLT_PROBE_DLL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/probe
  COMMAND ${ZOLT_PROBE_CLANG} --target=i686-pc-windows-msvc -fno-exceptions -fno-rtti -O2
          -Wall -Wextra -Werror -c ${ZOLT_PROBE_SOURCE} -o ${ZOLT_PROBE_OBJECT}
  COMMAND ${ZOLT_PROBE_LLD_LINK} /nologo /dll /noentry /nodefaultlib /safeseh:no
          /out:${ZOLT_PROBE_DLL} /implib:${CMAKE_BINARY_DIR}/probe/ZoltProbe.lib
          ${ZOLT_PROBE_OBJECT} ${ZOLT_MINGW_LIB_DIR}/libkernel32.a ${ZOLT_MINGW_LIB_DIR}/libuser32.a
  DEPENDS ${ZOLT_PROBE_SOURCE}
  COMMENT "Building the contract probe ZoltProbe.dll (clang, MSVC ABI)"
  VERBATIM)
add_custom_target(zolt_probe ALL DEPENDS ${ZOLT_PROBE_DLL})
