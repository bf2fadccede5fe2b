# The Windows build of the host (cmake -S host with mingw-w64-x86_64.cmake) and its wine tests.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_SHARED_LIBRARY_PREFIX "")

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00 WINVER=0x0A00)
# -Wrestrict: false alarms of GCC 12 on std::string concatenation.
add_compile_options(-Wall -Wextra -Wno-restrict)
# Nothing of the compiler's runtime is left to find on the store's PC.
add_link_options(-static-libgcc -static-libstdc++ -static)

set(HOST_ENGINE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/../app/engine)
include_directories(${CMAKE_CURRENT_SOURCE_DIR} ${HOST_ENGINE_DIR})

# The engine: a stand-in with the app's interface and the app's file name.
add_library(tovaral_app SHARED motor_suplente/tovaral_app_suplente.cpp)
target_compile_definitions(tovaral_app PRIVATE TOVARAL_APP_BUILD)
target_link_libraries(tovaral_app PRIVATE user32 advapi32)

set(HOST_PLUGINS audio impresion compartir enlaces)
foreach(plugin IN LISTS HOST_PLUGINS)
    add_library(tovaral_${plugin} SHARED plugins/${plugin}.cpp)
    target_link_libraries(tovaral_${plugin} PRIVATE tovaral_app)
endforeach()
list(TRANSFORM HOST_PLUGINS PREPEND tovaral_ OUTPUT_VARIABLE HOST_PLUGIN_TARGETS)

# The icon group: seven sizes of our own icon.
file(GLOB HOST_ICON_PNGS ${CMAKE_CURRENT_SOURCE_DIR}/recursos/icono/tovaral_*.png)
# The largest is kept as PNG, as Windows expects at 256 pixels.
set(HOST_ICON_256 ${CMAKE_CURRENT_SOURCE_DIR}/recursos/icono/tovaral_256.png)
set(HOST_ICON_SMALL ${HOST_ICON_PNGS})
list(REMOVE_ITEM HOST_ICON_SMALL ${HOST_ICON_256})
find_program(ICOTOOL icotool REQUIRED)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/tovaral.ico
                   COMMAND ${ICOTOOL} -c -o ${CMAKE_CURRENT_BINARY_DIR}/tovaral.ico ${HOST_ICON_SMALL} --raw=${HOST_ICON_256}
                   DEPENDS ${HOST_ICON_PNGS} VERBATIM)
set(HOST_RC ${CMAKE_CURRENT_SOURCE_DIR}/recursos/tovaral_frontend.rc)
set_source_files_properties(${HOST_RC} PROPERTIES
    OBJECT_DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/tovaral.ico;${CMAKE_CURRENT_SOURCE_DIR}/recursos/tovaral_frontend.manifest")
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I ${CMAKE_CURRENT_BINARY_DIR} -I ${CMAKE_CURRENT_SOURCE_DIR}/recursos")

set(HOST_SOURCES engine_project.cpp host_window.cpp native_plugins.cpp utils.cpp win32_window.cpp win_main.cpp)
set(HOST_SYSTEM_LIBS user32 ole32 shell32 advapi32 dwmapi)

function(host_program name)
    add_executable(${name} WIN32 ${HOST_SOURCES} ${HOST_RC} ${ARGN})
    target_link_options(${name} PRIVATE -municode -mwindows)
    target_link_libraries(${name} PRIVATE tovaral_app ${HOST_PLUGIN_TARGETS} ${HOST_SYSTEM_LIBS})
endfunction()

host_program(tovaral_frontend)
# The same host with the registry read and the title-bar attribute written to the trace.
host_program(tovaral_frontend_trazado pruebas/traza_win32.cpp)
target_compile_options(tovaral_frontend_trazado PRIVATE
    -include ${CMAKE_CURRENT_SOURCE_DIR}/pruebas/traza_win32.h)

# Reads the version block and the manifest back.
add_executable(sonda pruebas/sonda.cpp)
target_link_options(sonda PRIVATE -municode)
target_link_libraries(sonda PRIVATE version)

# doctest is a header of the build machine; only its own folder joins the include path, not the
# rest of the machine's /usr/include.
find_path(DOCTEST_DIR doctest.h PATHS /usr/include/doctest NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(DOCTEST_INCLUDE_DIR ${CMAKE_BINARY_DIR}/doctest_incluir)
file(MAKE_DIRECTORY ${DOCTEST_INCLUDE_DIR})
file(CREATE_LINK ${DOCTEST_DIR} ${DOCTEST_INCLUDE_DIR}/doctest SYMBOLIC)
add_executable(tst_host_utilidades pruebas/tst_host_utilidades.cpp pruebas/main_doctest.cpp utils.cpp)
target_include_directories(tst_host_utilidades PRIVATE ${DOCTEST_INCLUDE_DIR})
target_link_libraries(tst_host_utilidades PRIVATE tovaral_app shell32)

# Each case runs one program under wine (prepared by scripts/probar_windows.sh) and checks its
# exit code and trace.
enable_testing()
find_program(WINE wine REQUIRED)
set(HOST_WINE_CASES binario sonda utilidades dpi argumentos tema reclamado sin_vista sin_plugin)
foreach(caso IN LISTS HOST_WINE_CASES)
    add_test(NAME wine_${caso}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/pruebas/caso_wine.sh ${caso} ${CMAKE_BINARY_DIR}/bin)
    set_tests_properties(wine_${caso} PROPERTIES LABELS wine TIMEOUT 120)
endforeach()
