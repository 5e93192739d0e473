# Warnings are errors in our own code (not in generated or third-party code).
# g++ 12 reports false "may be used uninitialized" warnings inside std::optional at -O2, so that one
# stays a warning.
function(sonvira_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations
        $<$<CXX_COMPILER_ID:GNU>:-Wno-error=maybe-uninitialized>)
endfunction()

# sonvira_test(NAME <name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>] [SESSION_BUS]
#              [X_DISPLAY])
# Adds one QtTest executable and registers it with CTest, headless and with its own data dirs.
# SESSION_BUS runs it under a private D-Bus session bus of its own; X_DISPLAY on an X server of its
# own (Xvfb, the first free display from :94) instead of the offscreen platform.
function(sonvira_test)
    cmake_parse_arguments(T "SESSION_BUS;X_DISPLAY" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    sonvira_warnings(${T_NAME})
    set(command $<TARGET_FILE:${T_NAME}>)
    set(platform offscreen)
    if(T_X_DISPLAY)
        set(command xvfb-run -a -n 94 -s "-screen 0 1280x800x24" ${command})
        set(platform xcb)
    endif()
    if(T_SESSION_BUS)
        set(command dbus-run-session -- ${command})
    endif()
    add_test(NAME ${T_NAME} COMMAND ${command})
    set_tests_properties(${T_NAME} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=${platform};SONVIRA_AUDIO_OUTPUT=null;QT_QUICK_BACKEND=software;${T_ENV}"
        TIMEOUT 120)
endfunction()
