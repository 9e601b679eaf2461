# pictavo_module(NAME GLOBS pattern... [EXCLUDE pattern...] DEPS target...)
#
# One library per rung of the module ladder. Sources are found by the glob
# patterns (relative to the source root), so adding a file needs no CMake edit.
# A rung without sources yet is an interface library that forwards its deps.
function(pictavo_module name)
  cmake_parse_arguments(M "" "" "GLOBS;DEPS;EXCLUDE" ${ARGN})
  set(sources "")
  foreach(pattern IN LISTS M_GLOBS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern IN LISTS M_EXCLUDE)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
    if(found)
      list(REMOVE_ITEM sources ${found})
    endif()
  endforeach()
  set(target pictavo_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()
endfunction()

# pictavo_test_area(DIR): every tests/DIR/*.cpp forms one GoogleTest program
# "test_DIR", run headless on the buffer engine by CTest. It links the rung of
# the same name (tests/model links pictavo_model) or, if none, the whole app,
# so a rung's tests build without the rungs below it; tests/tree (the source
# tree's rules) links only the core. Themes of the tests alone
# (tests/DIR/data/*.edc) are compiled for it.
function(pictavo_test_area dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${dir})
  string(REPLACE "-" "_" target ${target})
  add_executable(${target} ${sources})
  set(rung pictavo_${dir})
  string(REPLACE "-" "" rung ${rung})
  if(dir STREQUAL "tree")
    # The source tree's own rules: needs no rung above the core.
    set(rung pictavo_core)
  elseif(NOT TARGET ${rung})
    set(rung pictavo_app)
  endif()
  target_link_libraries(${target} PRIVATE pictavo_test_support ${rung})
  target_compile_definitions(${target} PRIVATE PICTAVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${dir} COMMAND ${target})
  # A home of its own: test programs run in parallel and keep databases there.
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/home/${dir})
  set_tests_properties(${dir} PROPERTIES TIMEOUT 600
    ENVIRONMENT "ELM_ENGINE=buffer;ECORE_EVAS_FORCE_SYNC_RENDER=1;ECORE_NO_SYSTEM_MODULES=1;EINA_LOG_BACKTRACE=-1;PICTAVO_LOG_LEVEL=E;PICTAVO_RES_DIR=${PICTAVO_RES_BUILD_DIR};PICTAVO_TEST_DATA=${CMAKE_CURRENT_BINARY_DIR}/data;HOME=${CMAKE_CURRENT_BINARY_DIR}/home/${dir};XDG_DATA_HOME=${CMAKE_CURRENT_BINARY_DIR}/home/${dir}/data;XDG_PICTURES_DIR=${CMAKE_CURRENT_BINARY_DIR}/home/${dir}/Pictures;ASAN_OPTIONS=detect_leaks=0")
  add_dependencies(${target} pictavo_resources)
  # Test-only themes (tests/DIR/data/*.edc) and catalogues compile into
  # $PICTAVO_TEST_DATA/DIR.
  file(GLOB edcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/data/*.edc)
  set(edjs "")
  foreach(edc IN LISTS edcs)
    get_filename_component(stem ${edc} NAME_WE)
    set(edj ${CMAKE_CURRENT_BINARY_DIR}/data/${dir}/${stem}.edj)
    add_custom_command(OUTPUT ${edj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/data/${dir}
      COMMAND ${CMAKE_COMMAND} -E env ECORE_NO_SYSTEM_MODULES=1 EINA_LOG_BACKTRACE=-1
              ${EDJE_CC} -no-save ${edc} ${edj}
      DEPENDS ${edc} COMMENT "edje_cc tests/${dir}/data/${stem}.edc" VERBATIM)
    list(APPEND edjs ${edj})
  endforeach()
  # Test-only catalogues (tests/DIR/data/LANG.po) of the text domain "pictavo".
  file(GLOB pos CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/data/*.po)
  foreach(po IN LISTS pos)
    get_filename_component(lang ${po} NAME_WE)
    set(mo_dir ${CMAKE_CURRENT_BINARY_DIR}/data/${dir}/locale/${lang}/LC_MESSAGES)
    add_custom_command(OUTPUT ${mo_dir}/pictavo.mo
      COMMAND ${CMAKE_COMMAND} -E make_directory ${mo_dir}
      COMMAND ${MSGFMT} --check -o ${mo_dir}/pictavo.mo ${po}
      DEPENDS ${po} COMMENT "msgfmt tests/${dir}/data/${lang}.po" VERBATIM)
    list(APPEND edjs ${mo_dir}/pictavo.mo)
  endforeach()
  if(edjs)
    add_custom_target(${target}_data DEPENDS ${edjs})
    add_dependencies(${target} ${target}_data)
  endif()
endfunction()
