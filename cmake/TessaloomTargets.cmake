# Helpers that give every library and test executable the same settings.
# A library is one folder of src/; its sources are the folder's own files.

set(TESSALOOM_SOURCE_ROOT "${CMAKE_SOURCE_DIR}/src")
set(TESSALOOM_TEST_ROOT "${CMAKE_SOURCE_DIR}/tests")

function(tessaloom_apply_flags target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
    if(TESSALOOM_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(TESSALOOM_SANITIZE)
        # GCC's undefined group leaves out float-to-integer overflow (a NaN or infinity cast to int).
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined,float-cast-overflow
                                                 -fno-sanitize-recover=undefined,float-cast-overflow
                                                 -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined,float-cast-overflow)
    endif()
    if(TESSALOOM_FUZZ)
        # Coverage for libFuzzer in every library a fuzz target links; the
        # targets themselves add the fuzzer's main.
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                                 -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
        target_link_options(${target} PUBLIC -fsanitize=address,undefined)
    endif()
endfunction()

# tessaloom_library(<target> [RECURSE] [PUBLIC deps...] [PRIVATE deps...] [EXCLUDE files...])
# Compiles the .cpp/.h/.ui/.qrc files directly in the calling folder; with RECURSE also those of its
# sub-folders (one target whose files are grouped by concern).
function(tessaloom_library target)
    cmake_parse_arguments(ARG "RECURSE" "" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
    set(glob GLOB)
    if(ARG_RECURSE)
        set(glob GLOB_RECURSE)
    endif()
    file(${glob} sources CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
         "${CMAKE_CURRENT_SOURCE_DIR}/*.ui" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
    endforeach()
    list(FILTER sources INCLUDE REGEX "\\.(cpp|ui|qrc)$")
    if(NOT sources)
        # Header-only library.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${TESSALOOM_SOURCE_ROOT}")
        target_link_libraries(${target} INTERFACE ${ARG_PUBLIC})
        return()
    endif()
    file(${glob} headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC "${TESSALOOM_SOURCE_ROOT}")
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    tessaloom_apply_flags(${target})
endfunction()

# tessaloom_test(<target> [GUI] [RECURSE] [DIRS <sub-folders...>] LIBS <libs...>)
# One GoogleTest executable from the *_test.cpp files of the calling folder (and, with RECURSE, of its
# sub-folders, or of the named DIRS). GUI tests get a QApplication on the offscreen platform, others a
# QCoreApplication.
function(tessaloom_test target)
    cmake_parse_arguments(ARG "GUI;RECURSE" "" "LIBS;DIRS" ${ARGN})
    set(glob GLOB)
    if(ARG_RECURSE)
        set(glob GLOB_RECURSE)
    endif()
    set(patterns "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    foreach(dir IN LISTS ARG_DIRS)
        list(APPEND patterns "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    endforeach()
    file(${glob} sources CONFIGURE_DEPENDS ${patterns})
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    if(ARG_GUI)
        target_link_libraries(${target} PRIVATE tessaloom_test_gui_main)
    else()
        target_link_libraries(${target} PRIVATE tessaloom_test_core_main)
    endif()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Qt6::Test)
    target_include_directories(${target} PRIVATE "${TESSALOOM_SOURCE_ROOT}" "${TESSALOOM_TEST_ROOT}")
    tessaloom_apply_flags(${target})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
