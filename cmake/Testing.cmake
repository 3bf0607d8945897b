# Test executables: one ctest test per GoogleTest suite, and a precompiled header shared by all
# of them (GoogleTest, Qt, QCoro; protobuf and gRPC for those that use the core's messages).
# GCC takes a precompiled header only where the flags it was made with match, so there are two:
# ombrix_test_pch, and ombrix_test_pch_messages for executables linking core_api_messages.

set(OMBRIX_TEST_PCH_HEADERS
    <gtest/gtest.h> <gmock/gmock.h>
    <QCoroTask> <QObject> <QString> <QList> <QHash> <QVariant> <QWidget> <QApplication>
    <functional> <memory> <optional> <string> <vector>)

# ombrix_test_pch(<name> <libraries...>): an (unused) test program that makes the shared header.
function(ombrix_test_pch name)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/engine/testing/TestPch.cpp)
    ombrix_test_support(${name})
    target_link_libraries(${name} PRIVATE ${ARGN})
    set(headers ${OMBRIX_TEST_PCH_HEADERS})
    if("core_api_messages" IN_LIST ARGN)
        list(APPEND headers <google/protobuf/message.h> <grpcpp/grpcpp.h>)
    endif()
    target_precompile_headers(${name} PRIVATE ${headers})
    ombrix_test_compile_options(${name})
endfunction()

# Test code is compiled with light optimisation: its time goes into compiling, not running; the
# code under test keeps the build's own level.
function(ombrix_test_compile_options target)
    if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
        target_compile_options(${target} PRIVATE -O1)
    endif()
endfunction()

# True when the target links `wanted`, directly or through its libraries.
function(_ombrix_links target wanted out)
    set(seen "")
    set(queue ${target})
    set(found OFF)
    while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        if(current STREQUAL wanted)
            set(found ON)
            break()
        endif()
        get_target_property(links ${current} LINK_LIBRARIES)
        if(links)
            list(APPEND queue ${links})
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND queue ${interface})
        endif()
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

set(OMBRIX_GTEST_XML_DIR "${CMAKE_BINARY_DIR}/Testing/gtest")

# ombrix_add_gtest(<target> LABEL <module label> [<further labels>...])
# A suite's cases share one process: starting one (loading Qt, gRPC and the messages) costs more
# than most cases, and a suite's cases stay independent through their fixtures. Further labels
# pick out a part of a module ("ctest -L node_form").
function(ombrix_add_gtest target)
    # LOCK: suites holding the same lock never run at once (they share an outside resource).
    cmake_parse_arguments(ARG "" "TIMEOUT;LOCK" "LABEL" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 600)
    endif()
    # A list would split into several command arguments on its way to the lister.
    string(JOIN "," labels ${ARG_LABEL})
    set(suites "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    set(lister ${PROJECT_SOURCE_DIR}/cmake/GtestSuites.cmake)
    add_custom_command(OUTPUT ${suites}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D OUT=${suites} -D LABEL=${labels}
                -D XML_DIR=${OMBRIX_GTEST_XML_DIR} -D TIMEOUT=${ARG_TIMEOUT} -D LOCK=${ARG_LOCK} -P ${lister}
        DEPENDS ${target} ${lister}
        VERBATIM)
    add_custom_target(${target}_suites ALL DEPENDS ${suites})
    set(include "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
    file(WRITE ${include}
        "if(EXISTS [==[${suites}]==])\n  include([==[${suites}]==])\n"
        "else()\n  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
    ombrix_test_compile_options(${target})
    # A test program is never shipped, so it need not be position-independent: linked at a fixed
    # address it starts without relocating its own data, which under AddressSanitizer took about
    # a second of every suite's start. (ThreadSanitizer keeps the default.)
    if(NOT OMBRIX_TSAN)
        target_link_options(${target} PRIVATE -no-pie)
    endif()
    # Chosen once every target exists, so libraries defined later are followed too.
    # (A deferred call reads its arguments when it runs, hence the target's name spelled out.)
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _ombrix_choose_test_pch [[${target}]])")
endfunction()

function(_ombrix_choose_test_pch target)
    _ombrix_links(${target} core_api_messages messages)
    if(messages)
        target_precompile_headers(${target} REUSE_FROM ombrix_test_pch_messages)
    else()
        target_precompile_headers(${target} REUSE_FROM ombrix_test_pch)
    endif()
endfunction()
