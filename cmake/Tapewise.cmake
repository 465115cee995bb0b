# Build helpers shared by every folder: one library target per folder, one test binary per
# tested folder, warnings and sanitizers applied the same way everywhere.

set(TAPEWISE_ROOT "${CMAKE_CURRENT_LIST_DIR}/..")

add_compile_options(-Wall -Wextra)
# CI turns every warning in the project's own code into an error (system headers are
# included with -isystem and stay quiet). GCC 12's flow-based checks below report false
# positives inside inlined library code (std::string copies into aggregates, for one); they
# are still shown, but do not fail the build.
option(TAPEWISE_WERROR "Treat warnings in Tapewise's own code as errors" OFF)
if(TAPEWISE_WERROR)
    add_compile_options(-Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-error=restrict -Wno-error=array-bounds
            -Wno-error=stringop-overflow -Wno-error=stringop-overread
            -Wno-error=stringop-truncation -Wno-error=maybe-uninitialized)
    endif()
endif()
if(TAPEWISE_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(TAPEWISE_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT TAPEWISE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TAPEWISE_SANITIZE must be empty, 'address' or 'thread'")
endif()

# tapewise_module(<name> SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
# Creates the static library tw_<name>. Includes are written from the project root
# ("platform/sync/Event.h"). DEPS are linked privately: a folder sees only what it names.
function(tapewise_module name)
    cmake_parse_arguments(M "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
    add_library(tw_${name} STATIC ${M_SOURCES})
    target_include_directories(tw_${name} PUBLIC "${TAPEWISE_ROOT}")
    if(M_DEPS)
        target_link_libraries(tw_${name} PRIVATE ${M_DEPS})
    endif()
    if(M_PUBLIC_DEPS)
        target_link_libraries(tw_${name} PUBLIC ${M_PUBLIC_DEPS})
    endif()
endfunction()

# tapewise_test_target(<target>): what every test target (and the precompiled-header targets
# the tests share) is compiled with. The options must be the same for a precompiled header to
# be used.
function(tapewise_test_target target)
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
    target_include_directories(${target} PRIVATE "${TAPEWISE_ROOT}")
    target_compile_definitions(${target} PRIVATE
        TAPEWISE_SOURCE_DIR="${TAPEWISE_ROOT}" TAPEWISE_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# tapewise_test_pch(<target> HEADERS ... [DEPS ...]): a library whose only purpose is the
# precompiled header the test binaries reuse.
function(tapewise_test_pch target)
    cmake_parse_arguments(P "" "" "HEADERS;DEPS" ${ARGN})
    set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// The precompiled header's own translation unit.\n")
    add_library(${target} STATIC "${source}")
    tapewise_test_target(${target})
    if(P_DEPS)
        target_link_libraries(${target} PRIVATE ${P_DEPS})
    endif()
    target_precompile_headers(${target} PRIVATE ${P_HEADERS})
endfunction()

# tapewise_test(<name> SOURCES ... DEPS ... [LABELS core|threaded|qt ...] [TIMEOUT s])
# One GoogleTest binary, its cases registered one by one with CTest.
# Labels: core = no Qt, threaded = runs our threads, qt = needs the Qt libraries (offscreen
# platform). scripts/sanitize.sh runs every test under AddressSanitizer and every test without
# Qt under ThreadSanitizer.
function(tapewise_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(test_${name} ${T_SOURCES})
    tapewise_test_target(test_${name})
    target_link_libraries(test_${name} PRIVATE ${T_DEPS} tw_test_support GTest::gtest_main)
    # GoogleTest and (for the Qt tests) Qt Widgets are parsed once per build, in the
    # precompiled headers of tapewise_test_pch / tapewise_test_pch_qt.
    if("qt" IN_LIST T_LABELS)
        target_link_libraries(test_${name} PRIVATE Qt6::Widgets)
        target_precompile_headers(test_${name} REUSE_FROM tapewise_test_pch_qt)
    else()
        target_precompile_headers(test_${name} REUSE_FROM tapewise_test_pch)
    endif()
    # CTest's -L takes a regular expression, and a list would not survive test discovery:
    # the labels travel as one word ("core_threaded") that -L core and -L threaded both match.
    string(JOIN "_" labels ${T_LABELS})
    gtest_discover_tests(test_${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120  # listing a binary's cases may be slow on a loaded machine
        PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}"
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
