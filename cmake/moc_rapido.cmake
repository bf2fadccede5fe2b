# AUTOMOC through a wrapper that drops the include paths (see moc_sin_rutas.sh.in): moc then
# reads only the file it is given. Called at the end of the top-level CMakeLists, on every target
# with AUTOMOC. The wrapper is a POSIX shell script, so only where the build host has a shell.

option(TOVARAL_MOC_SIN_RUTAS "Run moc without include paths (much faster, same output)" ${CMAKE_HOST_UNIX})

function(tovaral_moc_sin_rutas_en carpeta moc)
    get_property(destinos DIRECTORY ${carpeta} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(destino IN LISTS destinos)
        get_target_property(automoc ${destino} AUTOMOC)
        if(automoc)
            set_target_properties(${destino} PROPERTIES AUTOMOC_EXECUTABLE ${moc})
        endif()
    endforeach()
    get_property(subcarpetas DIRECTORY ${carpeta} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subcarpetas)
        tovaral_moc_sin_rutas_en(${sub} ${moc})
    endforeach()
endfunction()

function(tovaral_moc_sin_rutas)
    if(NOT TOVARAL_MOC_SIN_RUTAS)
        return()
    endif()
    get_target_property(MOC_DE_QT Qt6::moc LOCATION)
    set(envoltura ${CMAKE_BINARY_DIR}/moc_sin_rutas.sh)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/moc_sin_rutas.sh.in ${envoltura} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                   GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    tovaral_moc_sin_rutas_en(${CMAKE_SOURCE_DIR} ${envoltura})
endfunction()
