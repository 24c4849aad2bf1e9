option(QUILL_BUILD_TESTS "Build the GoogleTest suites (run under Wine by ctest)" ON)
set(QUILL_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix for tests")
set(QUILL_FIXTURE_DIR "${CMAKE_BINARY_DIR}/fixtures")

if(QUILL_BUILD_TESTS)
  enable_testing()
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  if(NOT TARGET gtest)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  endif()
endif()

# What every test process sees: the build's own prefix, quiet Wine, the fixtures and sources.
set(QUILL_TEST_ENVIRONMENT
    "WINEPREFIX=${QUILL_WINEPREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;QUILL_FIXTURES=${QUILL_FIXTURE_DIR};QUILL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")

# quill_add_program_test(<name> COMMAND <program target> [arguments...] [TIMEOUT s])
# Runs a program of the build under Wine on a desktop of its own (tests/support/OwnDesktop),
# from bin/, so that ctest -j runs suites side by side without one taking focus from another.
function(quill_add_program_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "COMMAND" ${ARGN})
  list(POP_FRONT T_COMMAND program)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND OwnDesktop "quill-${name}" "$<TARGET_FILE_NAME:${program}>" ${T_COMMAND}
           WORKING_DIRECTORY "${QUILL_BIN_DIR}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${QUILL_TEST_ENVIRONMENT}")
endfunction()

# quill_add_test(<name> SOURCES ... [LIBS ...] [DEPENDS ...] [TIMEOUT s])
# One GoogleTest executable in bin/, run by ctest under Wine with the null display driver.
function(quill_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gmock gtest_main)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(T_TIMEOUT)
    set(T_TIMEOUT TIMEOUT ${T_TIMEOUT})
  endif()
  quill_add_program_test(${name} COMMAND ${name} ${T_TIMEOUT})
  # Suites that open files through the shell register the same made-up file types in the
  # one prefix and remove them when they end: they take turns, everything else runs beside.
  if("OpenRecording" IN_LIST T_LIBS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK quill-shell-associations)
  endif()
endfunction()

# quill_add_fixture(<name> [CHANNEL <dll target>])
# A folder fixtures/<name>/ laid out as the client installs the plug-in: Quillbox.dll and
# its skins, with the given library beside it as LinkAgent.dll (none without CHANNEL).
# The other libraries are found in bin/, the folder of the test executables.
function(quill_add_fixture name)
  cmake_parse_arguments(F "" "CHANNEL" "" ${ARGN})
  set(dir "${QUILL_FIXTURE_DIR}/${name}")
  set(cmds
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:Quillbox>" "${dir}/Quillbox.dll"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${QUILL_BIN_DIR}/skin" "${dir}/skin")
  if(F_CHANNEL)
    list(APPEND cmds COMMAND ${CMAKE_COMMAND} -E copy_if_different
         "$<TARGET_FILE:${F_CHANNEL}>" "${dir}/LinkAgent.dll")
  else()
    list(APPEND cmds COMMAND ${CMAKE_COMMAND} -E rm -f "${dir}/LinkAgent.dll")
  endif()
  add_custom_target(fixture_${name} ALL ${cmds} VERBATIM)
  add_dependencies(fixture_${name} Quillbox quill_skins)
  if(F_CHANNEL)
    add_dependencies(fixture_${name} ${F_CHANNEL})
  endif()
endfunction()
