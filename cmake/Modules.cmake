# Helpers that let a module or a test folder join the build with one line.

set(SAWDASH_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(SAWDASH_WERROR)
  list(APPEND SAWDASH_WARNINGS -Werror)
endif()

# sawdash_module(NAME [DEPS targets...])
# Builds every .cpp in the calling folder into the static library engine_NAME
# (or game_NAME under game/). Components register themselves from static
# initialisers, so consumers link the library whole (see sawdash_link).
function(sawdash_module name)
  cmake_parse_arguments(ARG "" "PREFIX" "DEPS" ${ARGN})
  if(NOT ARG_PREFIX)
    set(ARG_PREFIX engine)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target ${ARG_PREFIX}_${name})
  if(NOT sources)
    # Header-only so far: an interface target keeps dependents linking.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${SAWDASH_ROOT})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${SAWDASH_ROOT})
  target_compile_options(${target} PRIVATE ${SAWDASH_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY SAWDASH_LIBRARIES ${target})
endfunction()

# sawdash_link(target libs...): links our static libraries whole, with all of
# ours they depend on, so that the self-registering components inside them are
# never dropped by the linker.
# The project's own libraries that `lib` depends on, itself included, through
# every level of dependency (a test that names sawdash_game needs the engine
# modules' components too).
function(sawdash_closure out)
  set(seen)
  set(queue ${ARGN})
  while(queue)
    list(POP_FRONT queue lib)
    if(NOT TARGET ${lib} OR lib IN_LIST seen)
      continue()
    endif()
    if(NOT (lib MATCHES "^engine_" OR lib STREQUAL "sawdash_game"))
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(deps)
      list(APPEND queue ${deps})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(sawdash_link target)
  # Raw flags rather than CMake's WHOLE_ARCHIVE feature: the libraries also
  # come in plainly as dependencies of each other, which that feature forbids.
  # A later plain mention of an archive already loaded whole adds nothing.
  sawdash_closure(ours ${ARGN})
  set(whole)
  set(plain)
  foreach(lib ${ours})
    get_target_property(kind ${lib} TYPE)
    if(kind STREQUAL "STATIC_LIBRARY")
      list(APPEND whole ${lib})
    else()
      list(APPEND plain ${lib})
    endif()
  endforeach()
  foreach(lib ${ARGN})
    if(NOT lib IN_LIST ours)
      list(APPEND plain ${lib})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${whole} -Wl,--no-whole-archive ${whole} ${plain})
endfunction()

# sawdash_tests(NAME LIBS libs...): every .cpp in the calling folder becomes
# the test binary test_NAME in build/bin, registered with CTest.
include(GoogleTest)
function(sawdash_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target test_${name})
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${SAWDASH_WARNINGS})
  target_include_directories(${target} PRIVATE ${SAWDASH_ROOT})
  sawdash_link(${target} ${ARG_LIBS})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${SAWDASH_ROOT}
    PROPERTIES ENVIRONMENT "SAWDASH_ROOT=${SAWDASH_ROOT}"
    DISCOVERY_TIMEOUT 60)
endfunction()
